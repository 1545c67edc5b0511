#include "program/run/console_run.h"

#include <string>

#include "machine/clock/clock_state.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/ppu_state.h"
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

// A jump to itself before vertical blank waits for the interrupt: the
// counter moves on by whole jumps up to vertical blank's start, where the
// jump would have taken it.
void SkipIdleJump() {
  if (cpu.opcode != kJumpAbsolute || cpu.operand2 * 256 + cpu.operand1 != cpu.pc ||
      ppu.inVblank != 0 || machineClock.cycles > kVblankStartCycles)
    return;
  machineClock.cycles += (kVblankStartCycles - machineClock.cycles) / kJumpCycles * kJumpCycles;
}

void TakeNmi() {
  consoleCpu.nmiPending = false;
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
  ConsoleFetch();
  SkipIdleJump();
  WatchWaitLoop();
  ConsoleExecute();
  if (consoleCpu.halted) {
    ReportHalt();
  } else if (consoleCpu.nmiPending) {
    TakeNmi();
  } else if (consoleCpu.nmiAfterNext) {
    consoleCpu.nmiAfterNext = false;
    consoleCpu.nmiPending = true;
  }
}

void RaiseConsoleNmi() {
  if (consoleCpu.nmiTakenOver) {
    consoleCpu.nmiTakenOver = false;
  } else if (consoleCpu.lookCycles > kVblankStartCycles) {
    TakeNmi();
  } else {
    consoleCpu.nmiPending = true;
  }
}

}  // namespace quazmir
