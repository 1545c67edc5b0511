#include "program/run/run_loop.h"

#include <limits>
#include <span>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/cpu/execute.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/renderer.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/host/clock.h"
#include "platform/host/machine_requests.h"
#include "program/debugger/debugger.h"
#include "program/picture_choice.h"
#include "program/program_state.h"
#include "program/run/console_run.h"
#include "program/run/frame_step.h"
#include "program/run/rewind.h"
#include "program/run/wait_loop.h"

namespace quazmir {
namespace {

// Frame ends since the start, for RunProcessorFrame: the frame count itself
// may go back at a frame end (a load, a rewind).
int64_t framesEnded = 0;

constexpr int32_t kResetVector = 0xFFFC;
constexpr int32_t kInterruptVector = 0xFFFA;
constexpr int32_t kRequestVector = 0xFFFE;  // the interrupt request line's, shared with BRK
constexpr int16_t kResetStatus = kStatusBit5;
constexpr int16_t kResetStack = 0xFF;
constexpr int32_t kResetPpuStatus = kSpriteZeroFlag;  // reads as set from the start
constexpr int32_t kAddressMask = 0xFFFF;              // PC wraps like the 6502's 16-bit counter
constexpr int16_t kJumpAbsolute = 0x4C;
constexpr int32_t kJumpCycles = 3;
constexpr int32_t kPictureOn = 0x18;  // $2001: background or sprites shown

// Below $8000 the bytes come through the address space's decoding: one
// read when they lie together in the work-RAM file, otherwise one decoded
// read per byte (the end of a 2 KB mirror, registers, the step into ROM).
void FetchOutsideProgramRom() {
  const int32_t pc = cpu.pc;
  if (pc <= kWorkRamEnd && (pc & kWorkRamMask) <= kWorkRamMask - 2) {
    ReadStore(StoreFile::WorkRam, pc & kWorkRamMask, std::span<uint8_t>(cpu.instructionBytes, 3));
    return;
  }
  for (int32_t i = 0; i < 3; ++i) {
    int32_t address = pc + i;
    cpu.instructionBytes[i] = static_cast<uint8_t>(CpuRead(address));
  }
}

// One read of the three bytes, in parts where they straddle the end of a
// bank of the board.
void FetchFromCartridge() { ReadCartridgeRun(cpu.pc, std::span<uint8_t>(cpu.instructionBytes, 3)); }

// After the largest count the frames count from 0 again, some 414 days of
// play on.
int32_t NextFrameCount(int32_t count) {
  return count == std::numeric_limits<int32_t>::max() ? 0 : count + 1;
}

void EndFrame() {
  if (debuggerMode != DebuggerMode::ConsolePicture) debuggerMode = DebuggerMode::Stepping;
  ppu.status &= ~kVblankFlag;
  ppu.inVblank = static_cast<int16_t>(~ppu.inVblank);
  // The true picture's flags are cleared by the next frame's start instead.
  if (!truePicture) ppu.status |= kSpriteZeroFlag;
  cpu.frameCount = NextFrameCount(cpu.frameCount);
  // The frame's sound is handed on before the frame step, which may wait
  // for the wall clock.
  EndSoundFrame();
  EndBoardFrame();
  FrameStep();
  if (trueConsole) {
    EndConsoleFrame(machineClock.cycles, (ppu.mask & kPictureOn) != 0);
    consolePpu = {false, false, false, false, consolePpu.readBuffer, consolePpu.latch};
  } else {
    machineClock.cycles -= kFrameLengthCycles;
  }
  BeginLineClockFrame();
  cpu.frameStartTime = ClockSeconds();
  // Saves, loads and resets asked for during the frame step, between this
  // frame and the next.
  RunMachineRequests();
  TellPictureHint();
  RewindFrameEnd();
  ++framesEnded;
  if (truePicture) BeginPictureFrame();
}

// The return address goes on the stack high byte first, then P with bit 4
// clear and bit 5 set, and the handler starts at the vector's address.
void EnterHandler(int32_t vector) {
  StackPush(static_cast<int16_t>(cpu.pc >> 8));
  StackPush(static_cast<int16_t>(cpu.pc & 0xFF));
  StackPush(static_cast<int16_t>((cpu.p & ~kFlagB) | kStatusBit5));
  cpu.pc = ReadVector(vector);
  machineClock.cycles += kInterruptCycles;
}

// The I flag is neither tested nor changed.
void TakeInterrupt() { EnterHandler(kInterruptVector); }

// The line's request: as the vertical-blank interrupt, but with I set, so
// the handler is not entered again while the line stays held.
void TakeInterruptRequest() {
  interruptLine.due = false;
  EnterHandler(kRequestVector);
  cpu.p = static_cast<int16_t>(cpu.p | kFlagI);
}

// The processor looks at the line at the end of each instruction. CLI, SEI
// and PLP change I after that look, so what they let through comes one
// instruction later, and a request held while SEI runs is still taken
// right after it; RTI's I counts at once.
void PollInterruptLine(int16_t statusBefore) {
  const int16_t status = ChangesIAfterLook(cpu.opcode) ? statusBefore : cpu.p;
  interruptLine.due = InterruptLineHeld() && (status & kFlagI) == 0;
}

// The true picture is drawn as the visible part ends, before the interrupt
// handler writes the next frame's memory; the frame end flips it as usual.
bool StartVblank() {
  ppu.status |= kVblankFlag;
  ppu.inVblank = static_cast<int16_t>(~ppu.inVblank);
  if (truePicture) {
    if (debuggerMode == DebuggerMode::ConsolePicture) RenderTrueConsoleFrame();
  } else {
    ppu.status &= ~kSpriteZeroFlag;
  }
  if ((ppu.control & kInterruptEnable) == 0) return false;
  // The console's processor takes it at the look of its own pass.
  if (trueConsole) {
    RaiseConsoleNmi();
    return false;
  }
  TakeInterrupt();
  return true;
}

// A jump to itself before vertical blank waits for the interrupt: the
// counter goes straight to vertical blank instead of spinning there. A
// board's line counter that may hold the interrupt request line before
// then stops it at the start of the jump during which that clock comes, so
// the clock is seen at the end of the same jump as with the loop run.
void SkipIdleLoop() {
  if (cpu.opcode != kJumpAbsolute || cpu.operand2 * 256 + cpu.operand1 != cpu.pc ||
      ppu.inVblank != 0) {
    return;
  }
  // A line already held with I clear (just after CLI) is taken at this
  // jump's end, as with the loop run.
  if (InterruptLineHeld() && (cpu.p & kFlagI) == 0) return;
  const int32_t clock = BoardCountsLines() ? NextLineInterruptCycle() : kNoLineClock;
  if (clock > kIdleSkipCycles) {
    machineClock.cycles = kIdleSkipCycles;
  } else if (clock > machineClock.cycles) {
    machineClock.cycles += (clock - machineClock.cycles - 1) / kJumpCycles * kJumpCycles;
  }
}

}  // namespace

void FetchInstruction() {
  if (cpu.pc >= kProgramRomBase) {
    FetchFromCartridge();
  } else {
    FetchOutsideProgramRom();
  }
  cpu.opcode = cpu.instructionBytes[0];
  cpu.operand1 = cpu.instructionBytes[1];
  cpu.operand2 = cpu.instructionBytes[2];
  cpu.operation = cpu.opcode;
  cpu.opcodeGroup = static_cast<int16_t>(cpu.opcode & 0x1F);
}

namespace {

// One instruction of the designed processor, with the interrupt request
// line looked at before and after it.
void DesignedProcessorStep(bool interrupted) {
  // The vertical-blank interrupt goes first; the line is looked at again
  // after the handler's first instruction.
  if (interruptLine.due && !interrupted) TakeInterruptRequest();
  FetchInstruction();
  SkipIdleLoop();
  WatchWaitLoop();
  const int16_t statusBefore = cpu.p;
  ExecuteInstruction();
  // The counter's clocks that came during the instruction, before the
  // processor looks at the line at its end.
  if (BoardCountsLines()) RunLineClocks(machineClock.cycles);
  PollInterruptLine(statusBefore);
}

}  // namespace

void ResetProcessor() {
  if (trueConsole) {
    ConsoleReset();
  } else {
    cpu.pc = ReadVector(kResetVector);
    cpu.p = kResetStatus;
    cpu.s = kResetStack;
  }
  ppu.status = kResetPpuStatus;
  machineClock.cycles = kResetCycles;
  if (trueConsole) {
    ResetConsoleFrame(machineClock.cycles);
    consolePpu = {true, false, false, false, consolePpu.readBuffer, consolePpu.latch};
  }
  ResetInterruptLine();
  BeginLineClockFrame();
  cpu.frameStartTime = ClockSeconds();
  if (truePicture) BeginPictureFrame();
}

namespace {

// The console's frame: its end and vertical blank's start at the console's
// counts; the flag stays clear when a $2002 read raced it, and the
// interrupt does not come when the read came just before the rise or on it.
void ConsoleStartVblank() {
  ppu.inVblank = static_cast<int16_t>(~ppu.inVblank);
  // Drawing sets the sprite address to 0 on every line it draws, so a
  // frame drawn with the picture on leaves it there.
  if ((ppu.mask & kPictureOn) != 0) ppu.spriteAddress = 0;
  if (!consolePpu.flagSuppressed && !consolePpu.flagTaken) ppu.status |= kVblankFlag;
  if (debuggerMode == DebuggerMode::ConsolePicture) RenderTrueConsoleFrame();
  if ((ppu.control & kInterruptEnable) != 0 && !consolePpu.flagSuppressed &&
      !consolePpu.nmiSuppressed)
    RaiseConsoleNmi();
}

void ConsolePass() {
  if (machineClock.cycles >= ConsoleFrameEndCycles()) {
    EndFrame();
  } else if (ppu.inVblank == 0 && machineClock.cycles > ConsoleVblankStartCycles()) {
    ConsoleStartVblank();
  }
  UpdatePictureFlags();
  ConsoleProcessorStep();
  if (BoardCountsLines()) RunLineClocks(machineClock.cycles);
}

}  // namespace

void ProcessorPass() {
  cpu.pc &= kAddressMask;
  cpu.previousPc = cpu.pc;
  if (trueConsole) {
    ConsolePass();
  } else {
    bool interrupted = false;
    if (machineClock.cycles > kFrameEndCycles) {
      EndFrame();
    } else if (ppu.inVblank == 0 && machineClock.cycles > kVblankStartCycles) {
      interrupted = StartVblank();
    }
    if (truePicture) UpdatePictureFlags();
    DesignedProcessorStep(interrupted);
  }
  if (debuggerMode == DebuggerMode::Stepping || debuggerMode == DebuggerMode::BuildScreen)
    DebuggerStep();
}

void RunProcessorFrame() {
  const int64_t ended = framesEnded;
  while (framesEnded == ended) ProcessorPass();
}

void RunProcessor() {
  ResetProcessor();
  MachineRunning();
  for (;;) ProcessorPass();
}

}  // namespace quazmir
