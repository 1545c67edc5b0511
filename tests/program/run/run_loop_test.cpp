#include "program/run/run_loop.h"

#include <utility>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/picture/ppu_state.h"
#include "platform/host/clock.h"
#include "platform/keyboard/keyboard.h"
#include "program/program_state.h"
#include "support/program/run_loop_fixture.h"

namespace quazmir {
namespace {

using test::run::CpuTest;

TEST_F(CpuTest, ResetStartsFromTheResetVector) {
  PokeWord(0xFFFC, 0xC123);
  cpu.p = 0xFF;
  cpu.s = 0x10;
  ppu.status = 0x80;
  ResetProcessor();
  EXPECT_EQ(cpu.pc, 0xC123);
  EXPECT_EQ(cpu.p, 0x20);
  EXPECT_EQ(cpu.s, 0xFF);
  EXPECT_EQ(cpu.a, 0);
  EXPECT_EQ(cpu.x, 0);
  EXPECT_EQ(cpu.y, 0);
  EXPECT_EQ(ppu.status, 0x40);
  EXPECT_EQ(machineClock.cycles, 7);
  EXPECT_EQ(cpu.frameStartTime, ClockSeconds());
}

TEST_F(CpuTest, FetchIsOneThreeByteRead) {
  LoadCode(0xC000, {0xAD, 0x34, 0x12});
  ResetProcessor();
  const int64_t reads = fileCounters.reads;
  FetchInstruction();
  EXPECT_EQ(fileCounters.reads - reads, 1);
  EXPECT_EQ(cpu.opcode, 0xAD);
  EXPECT_EQ(cpu.operand1, 0x34);
  EXPECT_EQ(cpu.operand2, 0x12);
  EXPECT_EQ(cpu.operation, 0xAD);
  EXPECT_EQ(cpu.opcodeGroup, 0x0D);
}

// The last bytes of the program ROM are followed by nothing: they read 0.
TEST_F(CpuTest, FetchAtTheTopReadsZerosPastTheEnd) {
  PokeBytes(0xFFFE, {0xA9, 0x77});
  cpu.pc = 0xFFFE;
  FetchInstruction();
  EXPECT_EQ(cpu.opcode, 0xA9);
  EXPECT_EQ(cpu.operand1, 0x77);
  EXPECT_EQ(cpu.operand2, 0);
}

// Code copied to work RAM runs from there, through its mirrors as well.
TEST_F(CpuTest, CodeRunsFromWorkRam) {
  PokeBytes(0x0300,
            {0xA9, 0x42, 0x8D, 0x00, 0x04, 0x4C, 0x00, 0xC0});  // LDA #$42, STA $0400, JMP $C000
  LoadCode(0xC000, {0x4C, 0x00, 0x0B});                         // JMP $0B00 (mirror of $0300)
  ResetProcessor();
  Step(4);
  EXPECT_EQ(Peek(0x0400), 0x42);
  EXPECT_EQ(cpu.pc, 0xC000);
}

// At the end of a 2 KB mirror the bytes continue at the start of work RAM,
// and below $8000 the bytes continue into the program ROM.
TEST_F(CpuTest, FetchFromWorkRamFollowsTheDecodingAtEdges) {
  PokeBytes(0x07FE, {0xAD, 0x34});
  Poke(0x0000, 0x12);
  cpu.pc = 0x0FFE;
  FetchInstruction();
  EXPECT_EQ(cpu.opcode, 0xAD);
  EXPECT_EQ(cpu.operand1, 0x34);
  EXPECT_EQ(cpu.operand2, 0x12);
  Poke(0x8000, 0x99);
  cpu.pc = 0x7FFE;  // unmapped, then the first ROM byte
  FetchInstruction();
  EXPECT_EQ(cpu.opcode, 0);
  EXPECT_EQ(cpu.operand1, 0);
  EXPECT_EQ(cpu.operand2, 0x99);
  PokeBytes(0x0100, {0xE8, 0x01, 0x02});
  cpu.pc = 0x1100;
  const int64_t reads = fileCounters.reads;
  FetchInstruction();
  EXPECT_EQ(fileCounters.reads - reads, 1);  // contiguous in the file: one read
  EXPECT_EQ(cpu.opcode, 0xE8);
  EXPECT_EQ(cpu.operand2, 0x02);
}

// The program counter is sixteen bits wide: past $FFFF it goes on at $0000.
TEST_F(CpuTest, ProgramCounterWrapsAtTheTop) {
  PokeBytes(0xFFF0, {0xD0, 0x7F});  // BNE +127 to $10071
  PokeBytes(0x0071, {0xE8});        // INX
  cpu.pc = 0xFFF0;
  cpu.p = 0x20;
  Step(2);
  EXPECT_EQ(cpu.previousPc, 0x0071);
  EXPECT_EQ(cpu.x, 1);
  EXPECT_EQ(cpu.pc, 0x0072);
}

struct ThresholdCase {
  int32_t cycles;
  bool vblankStarts;
};

TEST_F(CpuTest, VerticalBlankStartsPastItsThreshold) {
  for (const ThresholdCase c : {ThresholdCase{27346, false}, ThresholdCase{27347, true}}) {
    LoadCode(0xC000, {0xEA});
    ResetProcessor();
    machineClock.cycles = c.cycles;
    Step();
    EXPECT_EQ(ppu.inVblank, c.vblankStarts ? -1 : 0) << c.cycles;
    EXPECT_EQ(ppu.status, c.vblankStarts ? 0x80 : 0x40) << c.cycles;
    EXPECT_EQ(machineClock.cycles, c.cycles + 2);
  }
}

TEST_F(CpuTest, FrameEndsPastItsThreshold) {
  LoadCode(0xC000, {0xEA, 0xEA});
  ResetProcessor();
  ppu.inVblank = -1;
  ppu.status = 0x80;
  machineClock.cycles = 29606;
  Step();
  EXPECT_EQ(cpu.frameCount, 0);
  EXPECT_EQ(ppu.inVblank, -1);
  EXPECT_EQ(machineClock.cycles, 29608);
  machineClock.cycles = 29607;
  cpu.frameStartTime = -1;
  Step();
  EXPECT_EQ(cpu.frameCount, 1);
  EXPECT_EQ(ppu.inVblank, 0);
  EXPECT_EQ(ppu.status, 0x40);
  EXPECT_EQ(machineClock.cycles, 8 + 2);
  EXPECT_EQ(cpu.frameStartTime, ClockSeconds());
}

// The frame end's pass tests nothing else, even with the counter past the
// vertical-blank threshold.
TEST_F(CpuTest, FrameEndPassStartsNoVerticalBlank) {
  LoadCode(0xC000, {0xEA});
  ResetProcessor();
  ppu.inVblank = 0;
  ppu.control = 0x80;
  machineClock.cycles = 29610;
  Step();
  EXPECT_EQ(ppu.inVblank, -1);  // turned by the frame end
  EXPECT_EQ(cpu.pc, 0xC001);
  EXPECT_EQ(cpu.s, 0xFF);
}

TEST_F(CpuTest, InterruptPushesReturnAddressAndStatusInOrder) {
  LoadCode(0xC234, {0xEA});
  PokeBytes(0xE000, {0xA9, 0x01});  // handler: LDA #1
  PokeWord(0xFFFA, 0xE000);
  ResetProcessor();
  cpu.p = 0x20 | kFlagI | kFlagC;
  ppu.control = 0x80;
  machineClock.cycles = 27347;
  Step();
  EXPECT_EQ(Peek(0x01FF), 0xC2);
  EXPECT_EQ(Peek(0x01FE), 0x34);
  EXPECT_EQ(Peek(0x01FD), 0x20 | kFlagI | kFlagC);
  EXPECT_EQ(cpu.s, 0xFC);
  EXPECT_EQ(cpu.previousPc, 0xC234);
  EXPECT_EQ(cpu.pc, 0xE002);  // the handler's first instruction ran in the same pass
  EXPECT_EQ(cpu.a, 1);
  EXPECT_EQ(machineClock.cycles, 27347 + 7 + 2);
  EXPECT_EQ(cpu.p & kFlagI, kFlagI);
}

// The pushed copy has bit 4 clear and bit 5 set, whatever P holds.
TEST_F(CpuTest, InterruptPushesStatusWithBitFourClearAndBitFiveSet) {
  LoadCode(0xC000, {0xEA});
  Poke(0xE000, 0xEA);  // handler: NOP
  PokeWord(0xFFFA, 0xE000);
  ResetProcessor();
  cpu.p = kFlagB | kFlagV | kFlagZ;
  ppu.control = 0x80;
  machineClock.cycles = 27347;
  Step();
  EXPECT_EQ(Peek(0x01FD), 0x20 | kFlagV | kFlagZ);
}

TEST_F(CpuTest, InterruptAndReturnComeBackToTheInterruptedInstruction) {
  LoadCode(0xC000, {0xEA, 0xEA});
  Poke(0xE000, 0x40);  // RTI
  PokeWord(0xFFFA, 0xE000);
  ResetProcessor();
  ppu.control = 0x80;
  cpu.p = 0x20 | kFlagN;
  machineClock.cycles = 27347;
  Step();
  EXPECT_EQ(cpu.pc, 0xC000);
  EXPECT_EQ(cpu.p, 0x20 | kFlagN);
  EXPECT_EQ(cpu.s, 0xFF);
}

TEST_F(CpuTest, InterruptOnlyWhenEnabledAtVerticalBlankStart) {
  LoadCode(0xC000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0xEA, 0xEA});  // LDA #$80, STA $2000
  PokeWord(0xFFFA, 0xE000);
  ResetProcessor();
  machineClock.cycles = 27347;
  Step(4);
  EXPECT_EQ(ppu.control, 0x80);
  EXPECT_EQ(cpu.pc, 0xC007);
  EXPECT_EQ(cpu.s, 0xFF);
}

TEST_F(CpuTest, IdleLoopSkipsToVerticalBlank) {
  LoadCode(0xC000, {0x4C, 0x00, 0xC0});  // JMP $C000
  ResetProcessor();
  Step();
  EXPECT_EQ(machineClock.cycles, 27347 + 3);
  EXPECT_EQ(cpu.pc, 0xC000);
  EXPECT_EQ(ppu.inVblank, 0);
  Step();
  EXPECT_EQ(ppu.inVblank, -1);
  EXPECT_EQ(machineClock.cycles, 27347 + 6);  // runs normally during vertical blank
  Step();
  EXPECT_EQ(machineClock.cycles, 27347 + 9);
}

// A jump to itself right after CLI, with the line held, is not skipped:
// the request comes at the jump's end, as with the loop run in full.
TEST_F(CpuTest, AHeldLineStopsTheIdleLoopSkip) {
  LoadCode(0xC000, {0x58, 0x4C, 0x01, 0xC0});  // CLI; JMP $C001
  PokeBytes(0xD000, {0xEA});
  PokeWord(0xFFFE, 0xD000);
  ResetProcessor();
  cpu.p = static_cast<int16_t>(cpu.p | kFlagI);
  HoldInterruptLine(kLineHeldByBoard);
  Step(2);  // CLI, then the jump
  EXPECT_EQ(machineClock.cycles, 7 + 2 + 3);
  Step();  // the request, then the handler's first instruction
  EXPECT_EQ(cpu.pc, 0xD001);
  EXPECT_EQ(ppu.inVblank, 0);
  ReleaseInterruptLine(kLineHeldByBoard);
}

TEST_F(CpuTest, JumpElsewhereIsNoIdleLoop) {
  LoadCode(0xC000, {0x4C, 0x03, 0xC0, 0x4C, 0x00, 0xC0});
  ResetProcessor();
  Step();
  EXPECT_EQ(machineClock.cycles, 7 + 3);
}

TEST_F(CpuTest, FramesFollowEachOtherAtAFixedLength) {
  LoadCode(0xC000, {0x4C, 0x00, 0xC0});
  ResetProcessor();
  int passes[4] = {};
  while (cpu.frameCount < 3) {
    Step();
    passes[cpu.frameCount] += 1;
  }
  // The jumps of vertical blank run from 27350 in steps of 3 to 29609, so
  // every frame is the same number of passes after the first.
  EXPECT_EQ(passes[1], passes[2]);
  EXPECT_EQ(passes[1], 1 + 753);
  // The frame end's pass restarts the counter at 29609 - 29599, and its jump
  // goes straight on to vertical blank.
  EXPECT_EQ(machineClock.cycles, 27347 + 3);
  EXPECT_EQ(ppu.inVblank, 0);
}

// Every non-zero debugger mode becomes stepping at the frame end.
TEST_F(CpuTest, FrameEndTurnsTheDebuggerToStepping) {
  using enum DebuggerMode;
  const struct {
    DebuggerMode before, after;
  } cases[] = {
      {ConsolePicture, ConsolePicture},
      {RunToFrameEnd, Stepping},
      {BuildScreen, Stepping},
      {Stepping, Stepping},
  };
  for (const auto& c : cases) {
    LoadCode(0xC000, {0xEA});
    ResetProcessor();
    debuggerMode = c.before;
    // the debugger's step returns after one key
    if (c.before != ConsolePicture) PushKey(" ");
    machineClock.cycles = 29607;
    Step();
    EXPECT_EQ(debuggerMode, c.after) << "mode " << static_cast<int>(c.before);
    debuggerMode = ConsolePicture;
  }
}

// The interrupt request line, held from the start: where each row's code
// first lets the request through. The handler at $D000 counts its entries
// at $0010 and returns; the return address it was entered with is on the
// stack.
TEST_F(CpuTest, TheHeldLineIsTakenWhereIAllowsIt) {
  constexpr uint8_t kNop = 0xEA;
  using Bytes = std::vector<std::pair<int32_t, uint8_t>>;
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // at $C000
    int16_t p;
    int16_t s;
    Bytes stack;              // bytes below the stack pointer's page, for PLP and RTI
    int takenAt;              // the pass whose instruction is the handler's first; 0: never
    int32_t pushed;           // the return address pushed then
    int entriesAfterTwoMore;  // the handler's RTI and one more pass
  };
  const Case cases[] = {
      {"HeldWithIClear", {kNop, kNop, kNop, kNop}, 0x20, 0xFF, {}, 2, 0xC001, 2},
      {"CliLetsItThroughAfterTheNextInstruction",
       {0x58, kNop, kNop, kNop},
       0x24,
       0xFF,
       {},
       3,
       0xC002,
       2},
      {"PlpLetsItThroughAfterTheNextInstruction",
       {0x28, kNop, kNop, kNop},
       0x24,
       0xFE,
       {{0x01FF, 0x20}},
       3,
       0xC002,
       2},
      {"SeiTakesItOnceRightAfter", {0x78, kNop, kNop, kNop}, 0x20, 0xFF, {}, 2, 0xC001, 1},
      {"RtiCountsAtOnce",
       {0x40},
       0x24,
       0xFC,
       {{0x01FD, 0x20}, {0x01FE, 0x00}, {0x01FF, 0xC1}},
       2,
       0xC100,
       2},
      {"ISetHoldsItOff", {kNop, kNop, kNop, kNop}, 0x24, 0xFF, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PokeWord(0xFFFC, 0xC000);
    for (size_t k = 0; k < c.code.size(); ++k) Poke(0xC000 + static_cast<int32_t>(k), c.code[k]);
    PokeBytes(0xC100, {kNop, kNop, kNop, kNop});
    PokeBytes(0xD000, {0xEE, 0x10, 0x00, 0x40});  // INC $0010, RTI
    PokeWord(0xFFFE, 0xD000);
    Poke(0x0010, 0);
    ResetProcessor();
    cpu.p = c.p;
    cpu.s = c.s;
    for (const auto& [address, value] : c.stack) Poke(address, value);
    HoldInterruptLine(kLineHeldByBoard);
    const int passes = c.takenAt == 0 ? 4 : c.takenAt;
    for (int pass = 1; pass <= passes; ++pass) {
      Step();
      EXPECT_EQ(Peek(0x0010), pass == c.takenAt ? 1 : 0) << "pass " << pass;
    }
    if (c.takenAt == 0) continue;
    EXPECT_EQ(Peek(0x0100 + ((cpu.s + 3) & 0xFF)) * 256 + Peek(0x0100 + ((cpu.s + 2) & 0xFF)),
              c.pushed);
    EXPECT_EQ(Peek(0x0100 + ((cpu.s + 1) & 0xFF)) & (kFlagB | kStatusBit5), kStatusBit5);
    EXPECT_NE(cpu.p & kFlagI, 0);
    Step(2);
    EXPECT_EQ(Peek(0x0010), c.entriesAfterTwoMore);
  }
  ReleaseInterruptLine(kLineHeldByBoard);
}

// The request costs the seven cycles of an interrupt, and a released line,
// or one released again before the processor looks, is never taken.
TEST_F(CpuTest, TheRequestTakesSevenCyclesAndAReleasedLineNone) {
  LoadCode(0xC000, {0xEA, 0xEA, 0xEA});
  PokeBytes(0xD000, {0xEA});
  PokeWord(0xFFFE, 0xD000);
  ResetProcessor();
  HoldInterruptLine(kLineHeldByBoard);
  Step();
  const int32_t before = machineClock.cycles;
  Step();
  EXPECT_EQ(machineClock.cycles - before, 7 + 2);
  EXPECT_EQ(cpu.pc, 0xD001);
  ResetProcessor();
  HoldInterruptLine(kLineHeldByBoard);
  ReleaseInterruptLine(kLineHeldByBoard);
  Step(3);
  EXPECT_EQ(cpu.pc, 0xC003);
  // A reset releases the line.
  HoldInterruptLine(kLineHeldByBoard);
  ResetProcessor();
  EXPECT_FALSE(InterruptLineHeld());
}

}  // namespace
}  // namespace quazmir
