/*
 * Keeps the 6502 stack in work RAM at $0100-$01FF: a push stores at S and then lowers it, a pull
 * raises S first.
 */
#include "machine/cpu/processor_access.h"

#include "machine/store/memory_store.h"

namespace quazmir {
namespace {

constexpr int32_t kStackPage = 0x0100;

}  // namespace

void StackPush(int16_t value) {
  WriteStore(StoreFile::WorkRam, kStackPage + cpu.s, static_cast<uint8_t>(value));
  cpu.s -= 1;
  // S wraps within its page: 0 becomes 255.
  if (cpu.s < 0) cpu.s += 256;
}

int16_t StackPull() {
  cpu.s += 1;
  if (cpu.s > 255) cpu.s -= 256;
  return ReadStore(StoreFile::WorkRam, kStackPage + cpu.s);
}

}  // namespace quazmir
