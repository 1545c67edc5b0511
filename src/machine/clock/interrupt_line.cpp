/*
 * Keeps one bit per holder, so a release drops only the bits passed in and the line stays held
 * while another remains.
 */
#include "machine/clock/interrupt_line.h"

namespace quazmir {

InterruptLine interruptLine;

void HoldInterruptLine(int16_t holder) {
  interruptLine.holders = static_cast<int16_t>(interruptLine.holders | holder);
}

void ReleaseInterruptLine(int16_t holder) {
  interruptLine.holders = static_cast<int16_t>(interruptLine.holders & ~holder);
}

void ResetInterruptLine() { interruptLine = {}; }

}  // namespace quazmir
