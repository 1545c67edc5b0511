// The processor's side of its reads and writes: the two addresses that are
// no memory (the immediate operand and the accumulator) stay inside the
// processor, every other goes out on the bus, and the stack is page 1 of
// work RAM.
#pragma once

#include <cstdint>

#include "machine/bus/address_space.h"
#include "machine/cpu/cpu_state.h"

namespace quazmir {

constexpr int32_t kImmediateAddress = -1;
constexpr int32_t kAccumulatorAddress = -2;

// The address is folded in place as BusRead and BusWrite fold it. Kept
// inline: every operand of the second stage comes this way.
inline int16_t CpuRead(int32_t& address) {
  if (address == kAccumulatorAddress) return cpu.a;
  if (address == kImmediateAddress) return static_cast<int16_t>(cpu.operand1);
  return BusRead(address);
}

// A write to the immediate operand has nothing behind it.
inline void CpuWrite(int32_t& address, int16_t value) {
  if (address == kAccumulatorAddress) {
    cpu.a = value;
  } else {
    BusWrite(address, value);
  }
}

// A read-modify-write's write: a board sees the unchanged value, then the
// result; the accumulator takes the result alone.
inline void CpuWriteModified(int32_t& address, int16_t unchanged, int16_t result) {
  if (address == kAccumulatorAddress) {
    cpu.a = result;
  } else {
    BusWriteModified(address, unchanged, result);
  }
}

void StackPush(int16_t value);
int16_t StackPull();

}  // namespace quazmir
