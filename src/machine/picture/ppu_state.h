// The picture processor's registers, as the bus's writes and reads of
// $2000-$2007 set them and the renderers and the run loop read them.
#pragma once

#include <cstdint>

namespace quazmir {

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

// What the console's picture processor keeps besides, with the console
// option only.
struct ConsolePpuState {
  // After power-on and reset, until the first vertical blank ends, writes
  // to $2000, $2001, $2005 and $2006 are ignored.
  bool writesIgnored;
  // A $2002 read in the frame's last instruction before vertical blank's
  // pass: one a dot before the flag rises leaves neither the flag nor the
  // interrupt (flagSuppressed); one on that dot or after reads the flag
  // and clears it (flagTaken), and on that dot or the next it also leaves
  // no interrupt (nmiSuppressed).
  bool flagSuppressed;
  bool flagTaken;
  bool nmiSuppressed;
  int16_t readBuffer;  // $2007's byte read last, below the palette
  int16_t latch;       // the last byte written to a register: the open bus
};
extern ConsolePpuState consolePpu;

// The flags of PpuState::status.
constexpr int32_t kVblankFlag = 0x80;
constexpr int32_t kSpriteZeroFlag = 0x40;
// Bit 7 of PpuState::control: the interrupt at vertical blank.
constexpr int32_t kInterruptEnable = 0x80;

void ResetPpuState();

}  // namespace quazmir
