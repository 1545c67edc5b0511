#include "program/run/console_run.h"

#include <algorithm>
#include <string>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/sound/sound_unit.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "program/debugger/hex_text.h"
#include "program/run/wait_loop.h"

namespace quazmir {
namespace {

constexpr int32_t kNmiVector = 0xFFFA;
constexpr int16_t kJumpAbsolute = 0x4C;
constexpr int32_t kJumpCycles = 3;
// A halted processor lets the clock run on in steps this long, so the
// frames, the sound and the window go on.
constexpr int32_t kHaltedStepCycles = 2;

// A jump to itself before vertical blank waits for an interrupt: the
// counter moves on by whole jumps (the fetched one ends at the count) up
// to vertical blank's start, or to a board's line counter's next clock
// that may hold the interrupt request line, so that no skipped jump's look
// comes at or after either. A line already held with I clear is taken at
// this jump's end, so nothing is skipped.
void SkipIdleJump() {
  if (cpu.opcode != kJumpAbsolute || cpu.operand2 * 256 + cpu.operand1 != cpu.pc ||
      ppu.inVblank != 0 || (InterruptLineHeld() && (cpu.p & kFlagI) == 0))
    return;
  int32_t limit = ConsoleVblankStartCycles();
  if (BoardCountsLines()) limit = std::min(limit, NextLineInterruptCycle());
  limit = std::min(limit, consoleSound.nextEvent - 1);
  if (machineClock.cycles > limit) return;
  machineClock.cycles += (limit - machineClock.cycles) / kJumpCycles * kJumpCycles;
}

// What the processor saw of the line at the instruction's look; CLI, SEI
// and PLP change I after it.
void LookAtLine(int16_t statusBefore) {
  const int16_t status = ChangesIAfterLook(cpu.opcode) ? statusBefore : cpu.p;
  interruptLine.due = (status & kFlagI) == 0 && ConsoleLineAtLook();
}

// The sequences do not look, so a handler instruction runs before the next
// interrupt; the request the vertical-blank interrupt went before waits
// for a look of its own (with I set by then, after the handler's RTI).
void TakeNmi() {
  consoleCpu.nmiPending = false;
  interruptLine.due = false;
  ConsoleInterrupt(kNmiVector);
  // The sequence itself does not look, so a handler instruction runs first.
  consoleCpu.lookCycles = -1;
}

void ReportHalt() {
  const std::string message = "the processor halted at $" + HexWord(consoleCpu.haltAddress);
  WriteErrorLine(message);
  CurrentHost().ShowMessage(message);
}

}  // namespace

void ConsoleProcessorStep() {
  if (consoleCpu.halted) {
    machineClock.cycles += kHaltedStepCycles;
    return;
  }
  // A request seen at the last instruction's look.
  if (interruptLine.due) {
    interruptLine.due = false;
    ConsoleInterruptRequest();
  }
  ConsoleFetch();
  SkipIdleJump();
  WatchWaitLoop();
  const int16_t statusBefore = cpu.p;
  ConsoleExecute();
  if (consoleCpu.halted) {
    interruptLine.due = false;
    ReportHalt();
    return;
  }
  LookAtLine(statusBefore);
  if (consoleCpu.nmiPending) {
    TakeNmi();
  } else if (consoleCpu.nmiAfterNext) {
    consoleCpu.nmiAfterNext = false;
    consoleCpu.nmiPending = true;
  }
}

void RaiseConsoleNmi() {
  if (consoleCpu.nmiTakenOver) {
    consoleCpu.nmiTakenOver = false;
  } else if (consoleCpu.lookCycles > ConsoleVblankStartCycles()) {
    TakeNmi();
  } else {
    consoleCpu.nmiPending = true;
  }
}

}  // namespace quazmir
