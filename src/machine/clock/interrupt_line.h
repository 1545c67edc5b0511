// The processor's interrupt request line. Boards (and the sound unit, on
// consoles that have it wired) hold it; it is level-held: while any holder
// keeps it and the processor's I flag is clear, the processor takes the
// request between instructions, through the vector at $FFFE. Mapper 0 has
// nothing that holds it.
#pragma once

#include <cstdint>

namespace quazmir {

// Who holds the line, one bit each.
constexpr int16_t kLineHeldByBoard = 0x01;
// With the console option, the sound unit's frame counter and sample
// channel.
constexpr int16_t kLineHeldByFrameCounter = 0x02;
constexpr int16_t kLineHeldBySample = 0x04;
// Every bit a holder may set.
constexpr int16_t kLineHolders = kLineHeldByBoard | kLineHeldByFrameCounter | kLineHeldBySample;

struct InterruptLine {
  int16_t holders;  // kLineHeldBy... bits; 0: the line is released
  // What the processor saw at the end of its last instruction: the line
  // held with I clear (as I stood before CLI, SEI or PLP changed it), so the
  // request is taken before the next instruction.
  bool due;
};
extern InterruptLine interruptLine;

void HoldInterruptLine(int16_t holder);
void ReleaseInterruptLine(int16_t holder);
inline bool InterruptLineHeld() { return interruptLine.holders != 0; }

// CLI, SEI and PLP change I after the processor's look at the line, so
// the I that counts at their look is the one from before them; RTI's, as
// every other instruction's, counts at once.
constexpr int16_t kCliOpcode = 0x58;
constexpr int16_t kSeiOpcode = 0x78;
constexpr int16_t kPlpOpcode = 0x28;
constexpr bool ChangesIAfterLook(int16_t opcode) {
  return opcode == kCliOpcode || opcode == kSeiOpcode || opcode == kPlpOpcode;
}

void ResetInterruptLine();  // released, nothing due: power-on and reset

}  // namespace quazmir
