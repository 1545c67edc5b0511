// Why the skip is exact: an iteration of the watched stretch touches
// nothing but the registers, one byte it reads and (for $2002) the two
// flags that read clears, and what it does depends on nothing else (the
// program bytes and a work-RAM byte have no writer inside the loop). When
// it comes back to its first instruction with the registers, the status
// byte, the write toggle, the frame phase and the frame count all as they
// were, the next iteration starts from the same state and so does the same
// again, and so on, until the run loop's next vertical-blank start or frame
// end changes something from outside. The skipped iterations leave the
// state as it is now, which is also how the last of them would leave it
// (the $2002 read's clearing included): only the counter moves.
#include "program/run/wait_loop.h"

#include <algorithm>
#include <array>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "program/program_state.h"

namespace quazmir {

WaitLoopWatch waitLoopWatch;
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetWaitLoopWatch);

namespace {

// The longest stretch watched for coming back to its start.
constexpr int16_t kMaxLoopInstructions = 8;
constexpr int32_t kStatusRegister = 0x2002;

// What an instruction may do inside a waiting loop.
enum class LoopStep : uint8_t {
  Ends,           // writes, uses the stack, reads elsewhere or jumps away
  Registers,      // touches only the registers (and PC, for a branch or JMP)
  ReadsZeroPage,  // reads the byte at operand1
  ReadsAbsolute,  // reads the byte at operand2 * 256 + operand1
};

constexpr std::array<LoopStep, 256> kLoopSteps = [] {
  std::array<LoopStep, 256> table{};
  table.fill(LoopStep::Ends);
  for (int opcode : {0xA9, 0xA2, 0xA0, 0xC9, 0xE0, 0xC0, 0x29, 0x09, 0x49})  // immediate
    table[opcode] = LoopStep::Registers;
  for (int opcode : {0x0A, 0x4A, 0x2A, 0x6A})  // ASL LSR ROL ROR A
    table[opcode] = LoopStep::Registers;
  for (int opcode :
       {0xAA, 0xA8, 0x8A, 0x98, 0x18, 0x38, 0xB8, 0xEA})  // TAX TAY TXA TYA CLC SEC CLV NOP
    table[opcode] = LoopStep::Registers;
  for (int opcode : {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0, 0x4C})  // branches, JMP
    table[opcode] = LoopStep::Registers;
  // LDA LDX LDY CMP CPX CPY AND ORA EOR BIT
  for (int opcode : {0xA5, 0xA6, 0xA4, 0xC5, 0xE4, 0xC4, 0x25, 0x05, 0x45, 0x24})
    table[opcode] = LoopStep::ReadsZeroPage;
  for (int opcode : {0xAD, 0xAE, 0xAC, 0xCD, 0xEC, 0xCC, 0x2D, 0x0D, 0x4D, 0x2C})
    table[opcode] = LoopStep::ReadsAbsolute;
  return table;
}();

// Starts a new stretch at the instruction about to run.
void Arm() {
  WaitLoopWatch& watch = waitLoopWatch;
  watch.armed = true;
  watch.head = cpu.pc;
  watch.headCycles = machineClock.cycles;
  // A halt still owed comes within the iteration.
  watch.soundEventAtHead =
      consoleSound.fetchesOwed > 0 ? machineClock.cycles : consoleSound.nextEvent;
  watch.a = cpu.a;
  watch.x = cpu.x;
  watch.y = cpu.y;
  watch.p = cpu.p;
  watch.s = cpu.s;
  watch.status = ppu.status;
  watch.writeToggle = ppu.writeToggle;
  watch.inVblank = ppu.inVblank;
  watch.frameCount = cpu.frameCount;
  watch.instructions = 0;
  watch.reads = 0;
  watch.readsWorkRam = false;
}

bool SameAsAtHead() {
  const WaitLoopWatch& watch = waitLoopWatch;
  return cpu.a == watch.a && cpu.x == watch.x && cpu.y == watch.y && cpu.p == watch.p &&
         cpu.s == watch.s && ppu.status == watch.status && ppu.writeToggle == watch.writeToggle &&
         ppu.inVblank == watch.inVblank && cpu.frameCount == watch.frameCount;
}

// A work-RAM byte changes only through the interrupt handler, so a loop
// on one waits for something only while the interrupt is on; $2002
// changes at vertical-blank start and frame end by itself.
bool ClosesWaitingIteration() {
  const WaitLoopWatch& watch = waitLoopWatch;
  if (watch.reads != 1 || !SameAsAtHead()) return false;
  // The console's sound unit may have halted the processor for a sample
  // fetch during the iteration, which then took longer than the next.
  if (trueConsole && watch.soundEventAtHead <= machineClock.cycles) return false;
  return !watch.readsWorkRam || (ppu.control & kInterruptEnable) != 0;
}

// The counter moves on by the whole iterations whose every instruction
// boundary, the last one included (the one of this pass, already past the
// run loop's tests), lies at or before the next moment the run loop acts
// at: vertical-blank start, or during vertical blank the frame end, or
// with the true picture a flag of $2002 due sooner.
void SkipWholeIterations() {
  const int32_t iteration = machineClock.cycles - waitLoopWatch.headCycles;
  int32_t limit = ppu.inVblank == 0 ? kVblankStartCycles : kFrameEndCycles;
  // The console's frame ends at its own count, and vertical blank starts
  // at its own; a $2002 read on the count before that start may race the
  // flag, so no skipped read comes there.
  if (trueConsole) {
    limit = ppu.inVblank == 0 ? ConsoleVblankStartCycles() - 1 : ConsoleFrameEndCycles() - 1;
  }
  // The true picture's flags of $2002 come at a cycle of their own, and a
  // board's line counter may hold the interrupt request line at its next
  // clock.
  if (truePicture) limit = std::min(limit, NextPictureFlagCycle() - 1);
  if (BoardCountsLines()) limit = std::min(limit, NextLineInterruptCycle() - 1);
  // The console's sound unit halts the processor at a sample fetch and
  // may hold the line at its frame interrupt.
  if (trueConsole) limit = std::min(limit, consoleSound.nextEvent - 1);
  if (iteration <= 0 || machineClock.cycles > limit) return;
  // A line held with I clear is taken at a look within this iteration: the
  // console's processor may have looked before the clock that holds it.
  if (InterruptLineHeld() && (cpu.p & kFlagI) == 0) return;
  machineClock.cycles += (limit - machineClock.cycles) / iteration * iteration;
}

// The address a reading instruction reads, as the address space folds it.
int32_t ReadAddress(LoopStep step) {
  int32_t address =
      step == LoopStep::ReadsZeroPage ? cpu.operand1 : cpu.operand2 * 256 + cpu.operand1;
  FoldRegisterMirror(address);
  return address;
}

// Notes the instruction about to run; a stretch that can no longer be a
// waiting loop is dropped, and the next instruction starts another.
void Note() {
  WaitLoopWatch& watch = waitLoopWatch;
  const LoopStep step = kLoopSteps[cpu.opcode & 0xFF];
  bool possible = step != LoopStep::Ends && cpu.pc >= kProgramRomBase;
  if (possible && step != LoopStep::Registers) {
    const int32_t address = ReadAddress(step);
    watch.reads += 1;
    watch.readsWorkRam = address <= kWorkRamEnd;
    possible = watch.reads == 1 && (address <= kWorkRamEnd || address == kStatusRegister);
  }
  watch.instructions += 1;
  if (!possible || watch.instructions > kMaxLoopInstructions) watch.armed = false;
}

// Stepping in the debugger runs one instruction a key, so loops run there
// in full.
bool MaySkip() {
  return !waitLoopWatch.skipOff && debuggerMode != DebuggerMode::Stepping &&
         debuggerMode != DebuggerMode::BuildScreen;
}

}  // namespace

void WatchWaitLoop() {
  WaitLoopWatch& watch = waitLoopWatch;
  if (watch.armed && cpu.pc == watch.head && watch.instructions > 0) {
    if (ClosesWaitingIteration() && MaySkip()) SkipWholeIterations();
    Arm();
  } else if (!watch.armed) {
    // A stretch that this instruction ends would be dropped at once, so
    // none starts on it (what Arm records is read only while armed).
    if (kLoopSteps[cpu.opcode & 0xFF] == LoopStep::Ends || cpu.pc < kProgramRomBase) return;
    Arm();
  }
  Note();
}

void SetWaitLoopSkip(bool on) { waitLoopWatch.skipOff = !on; }

void ResetWaitLoopWatch() { waitLoopWatch = {}; }

}  // namespace quazmir
