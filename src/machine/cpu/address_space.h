// The processor's address space: work RAM, program ROM, the picture
// processor's registers and the joypad ports.
#pragma once

#include <cstdint>

namespace quazmir {

constexpr int32_t kImmediateAddress = -1;
constexpr int32_t kAccumulatorAddress = -2;

struct PpuState {
  int32_t control;        // $2000
  int32_t mask;           // $2001
  int32_t status;         // $2002: bit 7 vertical blank, bit 6 sprite-0 flag
  int32_t spriteAddress;  // $2003
  int32_t writeToggle;    // $2005 pair: 0 before the first write, -1 before the second
  int32_t vramAddress;    // $2006
  int32_t readPrimed;     // $2007: 0 after a $2006 write, 1 once read since
  int16_t scrollX;
  int16_t scrollY;
  int16_t inVblank;  // 0 or -1
  // The console's own address registers, kept only with the true-picture
  // option: v the address being drawn, t the one to load, fineX the fine
  // horizontal scroll; writeToggle is their write toggle w.
  int16_t v;
  int16_t t;
  int16_t fineX;
};
extern PpuState ppu;

// The flags of PpuState::status.
constexpr int32_t kVblankFlag = 0x80;
constexpr int32_t kSpriteZeroFlag = 0x40;
// Bit 7 of PpuState::control: the interrupt at vertical blank.
constexpr int32_t kInterruptEnable = 0x80;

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
int16_t CpuRead(int32_t& address);
void CpuWrite(int32_t& address, int16_t value);
// The write of a read-modify-write: the unchanged value, then the result.
void CpuWriteModified(int32_t& address, int16_t unchanged, int16_t result);
void StackPush(int16_t value);
int16_t StackPull();

// Folds the eight picture-processor registers' mirrors, $2000-$3FFF, to
// $2000-$2007, as CpuRead and CpuWrite do.
void FoldRegisterMirror(int32_t& address);

// The little-endian word at a vector address of the cartridge.
int32_t ReadVector(int32_t address);

// Where the name table at a picture-memory address is stored for the
// arrangement the board selects (BoardState::mirroring); addresses outside
// $2000-$2FFF stay as they are.
int32_t MapNameTable(int32_t address);

void ResetAddressSpace();  // PpuState and ControllerState to 0

}  // namespace quazmir
