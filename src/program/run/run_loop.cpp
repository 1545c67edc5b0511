#include "program/run/run_loop.h"

#include <span>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/cpu/execute.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/renderer.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/host/clock.h"
#include "platform/host/machine_requests.h"
#include "program/debugger/debugger.h"
#include "program/program_state.h"
#include "program/run/console_run.h"
#include "program/run/frame_step.h"
#include "program/run/wait_loop.h"

namespace quazmir {
namespace {

constexpr int32_t kResetVector = 0xFFFC;
constexpr int32_t kInterruptVector = 0xFFFA;
constexpr int16_t kResetStatus = kStatusBit5;
constexpr int16_t kResetStack = 0xFF;
constexpr int32_t kResetPpuStatus = kSpriteZeroFlag;  // reads as set from the start
constexpr int32_t kAddressMask = 0xFFFF;              // PC wraps like the 6502's 16-bit counter
constexpr int16_t kJumpAbsolute = 0x4C;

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

void EndFrame() {
  if (debuggerMode != DebuggerMode::ConsolePicture) debuggerMode = DebuggerMode::Stepping;
  ppu.status &= ~kVblankFlag;
  ppu.inVblank = static_cast<int16_t>(~ppu.inVblank);
  // The true picture's flags are cleared by the next frame's start instead.
  if (!truePicture) ppu.status |= kSpriteZeroFlag;
  cpu.frameCount += 1;
  // The frame's sound is handed on before the frame step, which may wait
  // for the wall clock.
  EndSoundFrame();
  EndBoardFrame();
  FrameStep();
  machineClock.cycles -= kFrameLengthCycles;
  cpu.frameStartTime = ClockSeconds();
  // Saves, loads and resets asked for during the frame step, between this
  // frame and the next.
  RunMachineRequests();
  if (truePicture) BeginPictureFrame();
}

// The return address goes on the stack high byte first, then P with bit 4
// clear and bit 5 set; the I flag is neither tested nor changed.
void TakeInterrupt() {
  StackPush(static_cast<int16_t>(cpu.pc >> 8));
  StackPush(static_cast<int16_t>(cpu.pc & 0xFF));
  StackPush(static_cast<int16_t>((cpu.p & ~kFlagB) | kStatusBit5));
  cpu.pc = ReadVector(kInterruptVector);
  machineClock.cycles += kInterruptCycles;
}

// The true picture is drawn as the visible part ends, before the interrupt
// handler writes the next frame's memory; the frame end flips it as usual.
void StartVblank() {
  ppu.status |= kVblankFlag;
  ppu.inVblank = static_cast<int16_t>(~ppu.inVblank);
  if (truePicture) {
    if (debuggerMode == DebuggerMode::ConsolePicture) RenderTrueConsoleFrame();
  } else {
    ppu.status &= ~kSpriteZeroFlag;
  }
  if ((ppu.control & kInterruptEnable) == 0) return;
  if (trueConsole) {
    RaiseConsoleNmi();
  } else {
    TakeInterrupt();
  }
}

// A jump to itself before vertical blank waits for the interrupt: the
// counter goes straight to vertical blank instead of spinning there.
void SkipIdleLoop() {
  if (cpu.opcode == kJumpAbsolute && cpu.operand2 * 256 + cpu.operand1 == cpu.pc &&
      ppu.inVblank == 0) {
    machineClock.cycles = kIdleSkipCycles;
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
  cpu.frameStartTime = ClockSeconds();
  if (truePicture) BeginPictureFrame();
}

void ProcessorPass() {
  cpu.pc &= kAddressMask;
  cpu.previousPc = cpu.pc;
  if (machineClock.cycles > kFrameEndCycles) {
    EndFrame();
  } else if (ppu.inVblank == 0 && machineClock.cycles > kVblankStartCycles) {
    StartVblank();
  }
  if (truePicture) UpdatePictureFlags();
  if (trueConsole) {
    ConsoleProcessorStep();
  } else {
    FetchInstruction();
    SkipIdleLoop();
    WatchWaitLoop();
    ExecuteInstruction();
  }
  if (debuggerMode == DebuggerMode::Stepping || debuggerMode == DebuggerMode::BuildScreen)
    DebuggerStep();
}

void RunProcessorFrame() {
  const int32_t frame = cpu.frameCount;
  while (cpu.frameCount == frame) ProcessorPass();
}

void RunProcessor() {
  ResetProcessor();
  MachineRunning();
  for (;;) ProcessorPass();
}

}  // namespace quazmir
