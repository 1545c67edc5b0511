// The run loop's pass with the console's own processor: a request of the
// interrupt line seen at the last look, the fetch, the skips of waiting
// loops, the instruction and its look at the line, a non-maskable
// interrupt that waited for it, and the halt of a halting opcode.
#pragma once

namespace quazmir {

void ConsoleProcessorStep();

// The vertical-blank interrupt as the console's processor takes it: at
// once when the edge came before the last instruction's look, else after
// the next instruction.
void RaiseConsoleNmi();

}  // namespace quazmir
