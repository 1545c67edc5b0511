// The console's bus, the processor's address space: work RAM, the
// cartridge, the picture processor's and the sound unit's registers and
// the joypad ports.
#pragma once

#include <cstdint>

namespace quazmir {

// 2 KB of work RAM repeat through $0000-$1FFF.
constexpr int32_t kWorkRamMask = 0x07FF;
constexpr int32_t kWorkRamEnd = 0x1FFF;

struct ControllerState {
  int16_t buttons1;  // bit 0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left, 7 Right
  int16_t buttons2;
  int32_t readPosition1;  // -1 while the strobe is high, else the next report bit
  int32_t readPosition2;
};
extern ControllerState controllers;

// The address is folded in place: $2000-$3FFF to $2000-$2007, and for
// writes work RAM addresses to $0000-$07FF.
int16_t BusRead(int32_t& address);
void BusWrite(int32_t& address, int16_t value);
// The write of a read-modify-write: the unchanged value, then the result.
void BusWriteModified(int32_t& address, int16_t unchanged, int16_t result);

// Folds the eight picture-processor registers' mirrors, $2000-$3FFF, to
// $2000-$2007, as BusRead and BusWrite do.
void FoldRegisterMirror(int32_t& address);

// The little-endian word at a vector address of the cartridge.
int32_t ReadVector(int32_t address);

void ResetAddressSpace();  // PpuState and ControllerState to 0

}  // namespace quazmir
