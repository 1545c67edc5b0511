// The console's own processor, chosen at start instead of the designed
// one: every cycle a bus access, the dummy accesses among them, the
// console's cycle counts and address wraps, all 256 opcodes, and the
// interrupts' timing.
#pragma once

#include <cstdint>

namespace quazmir {

struct ConsoleCpuState {
  bool halted;          // a halting opcode ran; only a reset starts it again
  int32_t haltAddress;  // where it halted
  // The cycle count at the end of the instruction's second-to-last cycle,
  // where the processor looks at its interrupt inputs.
  int32_t lookCycles;
  bool nmiPending;  // a non-maskable interrupt waits for the next look
  // A $2000 write that turned the interrupt on during vertical blank: the
  // interrupt comes after the next instruction.
  bool nmiAfterNext;
  // A BRK or a request took the vertical-blank interrupt's vector over: the
  // interrupt the frame raises next is already taken.
  bool nmiTakenOver;
  // The byte count of the instruction fetched and not yet run, whose
  // reads are charged as the instruction starts.
  int16_t fetchedBytes;
};
extern ConsoleCpuState consoleCpu;

// Reads the opcode and the operand bytes this instruction reads from the
// program counter (an implied instruction's throw-away read included) into
// CpuState, the same fields the designed fetch fills.
void ConsoleFetch();
// Runs the instruction ConsoleFetch read, cycle by cycle.
void ConsoleExecute();
// The interrupt sequence: two reads at PC, three pushes, I set, the
// vector. A non-maskable interrupt goes through $FFFA.
void ConsoleInterrupt(int32_t vector);
// Whether the interrupt request line is held at the last instruction's
// look: a board's line counter clocked up to then, and the line as it
// stood before a write the instruction made after the look.
bool ConsoleLineAtLook();
// The line's request: the interrupt sequence through $FFFE, or through
// $FFFA when the vertical-blank interrupt takes its vector over.
void ConsoleInterruptRequest();
// Reset as the console: I set, S down by 3, the registers kept.
void ConsoleReset();

void ResetConsoleCpuState();

}  // namespace quazmir
