#include "program/run/console_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/console_cpu.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "program/debugger/disassembler.h"
#include "support/program/run_loop_fixture.h"

namespace quazmir {
namespace {

class ConsoleRunTest : public test::run::CpuTest {
 protected:
  void SetUp() override {
    test::run::CpuTest::SetUp();
    trueConsole = true;
    truePicture = true;
  }
};

TEST_F(ConsoleRunTest, ResetSetsIAndTakesThreeFromTheStack) {
  LoadCode(0xC000, {0xEA});
  ResetProcessor();
  EXPECT_EQ(cpu.pc, 0xC000);
  EXPECT_EQ(cpu.s, 0xFD);  // from 0 at power-on
  EXPECT_EQ(cpu.p, 0x24);
}

// A halting opcode stops the processor where it is; the frames go on, and
// a reset starts it again.
TEST_F(ConsoleRunTest, AHaltedProcessorWaitsForAResetWhileTheFramesGoOn) {
  LoadCode(0xC000, {0xE8, 0x02, 0xE8});  // INX, a halting opcode, INX
  ResetProcessor();
  testing::internal::CaptureStderr();
  Step(2);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(consoleCpu.halted);
  EXPECT_NE(said.find("the processor halted at $C001"), std::string::npos) << said;
  const int32_t frame = cpu.frameCount;
  for (int pass = 0; pass < 40000 && cpu.frameCount < frame + 2; ++pass) Step();
  EXPECT_EQ(cpu.frameCount, frame + 2);
  EXPECT_EQ(cpu.x, 1);
  EXPECT_EQ(cpu.pc, 0xC001);
  ResetProcessor();
  EXPECT_FALSE(consoleCpu.halted);
  Step();
  EXPECT_EQ(cpu.x, 2);
}

// The interrupt is taken after the instruction whose second-to-last cycle
// ends at or after the edge (vertical blank starts past
// its start), else one instruction later: the return address
// pushed says which.
TEST_F(ConsoleRunTest, TheVerticalBlankInterruptWaitsForTheInstructionsLook) {
  const struct {
    int32_t start;  // the count as LDA $0200 (4 cycles) begins
    int32_t returnAddress;
  } cases[] = {
      {ConsoleVblankStartCycles() - 2, 0xC003},  // the look at its third cycle sees the edge
      {ConsoleVblankStartCycles() - 3, 0xC004},  // the edge comes on its last cycle
  };
  for (const auto& c : cases) {
    ResetConsoleCpuState();
    cpu.s = 0;                                         // as at power-on: the reset leaves $FD
    LoadCode(0xC000, {0xAD, 0x00, 0x02, 0xEA, 0xEA});  // LDA $0200, NOP, NOP
    PokeWord(0xFFFA, 0xD000);
    PokeBytes(0xD000, {0xEA, 0xEA, 0xEA});
    ResetProcessor();
    ppu.control = kInterruptEnable;
    ppu.inVblank = 0;
    machineClock.cycles = c.start;
    Step(3);
    EXPECT_EQ(Peek(0x01FD) * 256 + Peek(0x01FC), c.returnAddress) << c.start;
    EXPECT_EQ(cpu.p & kFlagI, kFlagI);
    EXPECT_EQ(cpu.s, 0xFA);
  }
}

// A taken branch on its page looks at the inputs after its second cycle
// only: an edge during its third waits one more instruction.
TEST_F(ConsoleRunTest, ATakenBranchOnItsPageDoesNotLookAgain) {
  LoadCode(0xC000, {0xD0, 0x00, 0xEA, 0xEA});  // BNE +0 (taken), NOP, NOP
  PokeWord(0xFFFA, 0xD000);
  PokeBytes(0xD000, {0xEA, 0xEA, 0xEA});
  ResetProcessor();
  ppu.control = kInterruptEnable;
  cpu.p = 0x24;
  machineClock.cycles = ConsoleVblankStartCycles() - 1;  // its three cycles end past the edge
  Step(3);
  EXPECT_EQ(Peek(0x01FD) * 256 + Peek(0x01FC), 0xC003);
}

// STA $2000 turning the interrupt on while the flag is set: the interrupt
// comes after the next instruction, not after the write.
TEST_F(ConsoleRunTest, TurningTheInterruptOnInVerticalBlankInterruptsOneInstructionLater) {
  LoadCode(0xC000, {0x8D, 0x00, 0x20, 0xEA, 0xEA});  // STA $2000, NOP, NOP
  PokeWord(0xFFFA, 0xD000);
  PokeBytes(0xD000, {0xEA, 0xEA});
  ResetProcessor();
  consolePpu.writesIgnored = false;  // past the first vertical blank
  ppu.status |= kVblankFlag;
  ppu.inVblank = -1;
  machineClock.cycles = ConsoleVblankStartCycles() + 100;
  cpu.a = kInterruptEnable;
  Step();
  EXPECT_EQ(cpu.pc, 0xC003);
  Step();
  EXPECT_EQ(cpu.pc, 0xD000);
  EXPECT_EQ(Peek(0x01FD) * 256 + Peek(0x01FC), 0xC004);
}

// A BRK begun 3 cycles before vertical blank's edge meets it on its fourth
// cycle: its pushes go to the interrupt's vector, B still set in the
// pushed status, and the frame's interrupt is not taken a second time.
// Begun 4 cycles before, the edge comes on the vector's reads: the BRK
// goes through its own vector, and the interrupt follows it.
TEST_F(ConsoleRunTest, AnInterruptDuringABreaksFirstFourCyclesTakesItsVectorOver) {
  const struct {
    int32_t start;
    int32_t afterBreak;
    int32_t afterNext;
    int16_t s;
  } cases[] = {
      {ConsoleVblankStartCycles() - 3, 0xD000, 0xD001, 0xFA},
      {ConsoleVblankStartCycles() - 4, 0xE000, 0xD001, 0xF7},
  };
  for (const auto& c : cases) {
    ResetConsoleCpuState();
    cpu.s = 0;
    LoadCode(0xC000, {0x00, 0x00});
    PokeWord(0xFFFA, 0xD000);
    PokeWord(0xFFFE, 0xE000);
    PokeBytes(0xD000, {0xEA, 0xEA});
    PokeBytes(0xE000, {0xEA, 0xEA});
    ResetProcessor();
    ppu.control = kInterruptEnable;
    ppu.inVblank = 0;
    machineClock.cycles = c.start;
    Step();
    EXPECT_EQ(cpu.pc, c.afterBreak) << c.start;
    EXPECT_EQ(Peek(0x01FB) & kFlagB, kFlagB);
    Step();  // vertical blank's start, and the next instruction
    EXPECT_EQ(cpu.pc, c.afterNext) << c.start;
    EXPECT_EQ(cpu.s, c.s) << c.start;
  }
}

// ---- The interrupt request line ----------------------------------------------

constexpr uint8_t kNop = 0xEA;

// The line held from the start, through the instructions that change I:
// the request is taken where I allows it, one instruction after CLI or a
// PLP that clears I, right after SEI (once: its RTI restores I set), at
// once after RTI. The handler at $D000 counts its entries at $0010; the
// request's sequence and the handler's INC $0010 cost 7 + 6 cycles.
TEST_F(ConsoleRunTest, TheHeldLineIsTakenWhereIAllowsIt) {
  using Bytes = std::vector<std::pair<int32_t, uint8_t>>;
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // at $C000
    int16_t p;
    int16_t s;
    Bytes stack;              // bytes above the stack pointer, for PLP and RTI
    int takenAt;              // the pass whose instruction is the handler's first; 0: never
    int32_t pushed;           // the return address pushed then
    int entriesAfterTwoMore;  // the handler's RTI and one more pass
  };
  const Case cases[] = {
      {"HeldWithIClear", {kNop, kNop, kNop, kNop}, 0x20, 0xFF, {}, 2, 0xC001, 2},
      {"CliAfterTheNextInstruction", {0x58, kNop, kNop, kNop}, 0x24, 0xFF, {}, 3, 0xC002, 2},
      {"PlpClearingIAfterTheNextInstruction",
       {0x28, kNop, kNop, kNop},
       0x24,
       0xFE,
       {{0x01FF, 0x20}},
       3,
       0xC002,
       2},
      {"PlpSettingIOnceRightAfter",
       {0x28, kNop, kNop, kNop},
       0x20,
       0xFE,
       {{0x01FF, 0x24}},
       2,
       0xC001,
       1},
      {"SeiOnceRightAfter", {0x78, kNop, kNop, kNop}, 0x20, 0xFF, {}, 2, 0xC001, 1},
      {"RtiAtOnce",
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
    ResetConsoleCpuState();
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
      const int32_t before = machineClock.cycles;
      Step();
      EXPECT_EQ(Peek(0x0010), pass == c.takenAt ? 1 : 0) << "pass " << pass;
      if (pass == c.takenAt) {
        EXPECT_EQ(machineClock.cycles - before, 7 + 6);
      }
    }
    if (c.takenAt == 0) continue;
    // The handler's first instruction leaves S where the sequence did.
    EXPECT_EQ(Peek(0x0100 + ((cpu.s + 3) & 0xFF)) * 256 + Peek(0x0100 + ((cpu.s + 2) & 0xFF)),
              c.pushed);
    EXPECT_EQ(Peek(0x0100 + ((cpu.s + 1) & 0xFF)) & (kFlagB | kStatusBit5), kStatusBit5);
    EXPECT_NE(cpu.p & kFlagI, 0);
    Step(2);
    EXPECT_EQ(Peek(0x0010), c.entriesAfterTwoMore);
  }
  ReleaseInterruptLine(kLineHeldByBoard);
}

// A request seen at the last look, and vertical blank's edge near its
// sequence (the NOP at $C000 begun at a count): an edge during the
// sequence's first four cycles, or after the NOP's look, takes the vector
// over, and the frame's interrupt is not taken again; one on its fifth
// cycle leaves the request its own vector and interrupts after the
// handler's first instruction; one the NOP's look sees goes first, the
// request waiting behind I. The handlers at $D000 ($FFFA) and $E000
// ($FFFE) are NOPs; the pushed status never has B.
TEST_F(ConsoleRunTest, AnInterruptNearARequestsSequence) {
  const struct {
    const char* name;
    int32_t start;
    int32_t afterRequest;  // PC after the pass of the request
    int32_t afterNext;     // and after the next pass
    int16_t s;             // S then: three bytes an interrupt
  } cases[] = {
      {"EdgeOnTheSequencesFirstCycle", ConsoleVblankStartCycles() - 2, 0xD001, 0xD002, 0xFC},
      {"EdgeOnItsFourthCycle", ConsoleVblankStartCycles() - 5, 0xD001, 0xD002, 0xFC},
      {"EdgeOnItsFifthCycle", ConsoleVblankStartCycles() - 6, 0xE001, 0xD001, 0xF9},
      {"EdgeAfterTheInstructionsLook", ConsoleVblankStartCycles() - 1, 0xD001, 0xD002, 0xFC},
      {"EdgeAtTheInstructionsLook", ConsoleVblankStartCycles(), 0xD001, 0xD002, 0xFC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsoleCpuState();
    LoadCode(0xC000, {kNop, kNop});
    PokeWord(0xFFFA, 0xD000);
    PokeWord(0xFFFE, 0xE000);
    PokeBytes(0xD000, {kNop, kNop, kNop});
    PokeBytes(0xE000, {kNop, kNop, kNop});
    ResetProcessor();
    cpu.p = 0x20;
    cpu.s = 0xFF;
    ppu.control = kInterruptEnable;
    ppu.inVblank = 0;
    HoldInterruptLine(kLineHeldByBoard);
    machineClock.cycles = c.start;
    Step(2);
    EXPECT_EQ(cpu.pc, c.afterRequest);
    EXPECT_EQ(Peek(0x01FF) * 256 + Peek(0x01FE), 0xC001);
    EXPECT_EQ(Peek(0x01FD) & kFlagB, 0);
    Step();
    EXPECT_EQ(cpu.pc, c.afterNext);
    EXPECT_EQ(cpu.s, c.s);
    ReleaseInterruptLine(kLineHeldByBoard);
  }
}

// On an MMC3 board whose counter holds the line at its next clock, the
// clock put at a chosen count of an instruction begun at kStart: the look
// at the end of the second-to-last cycle sees a clock up to then, else the
// request comes one instruction later (the pushed return address says
// which). A taken branch on its page looks only where it would have untaken,
// after its first cycle; across a page it looks after its third; STA $E000 releases the line on its
// last cycle, after the look has seen it held.
class ConsoleLineTest : public ConsoleRunTest {
 protected:
  static constexpr int32_t kStart = 1000;
  void SetUp() override {
    ConsoleRunTest::SetUp();
    const std::array<uint8_t, kCartridgeHeaderSize> header{'N', 'E', 'S', 0x1A, 2, 1, 0x40};
    SelectBoard(ParseCartridgeHeader(header));
  }
  // Bytes at a processor address, wherever the board keeps it.
  static void PokeRom(int32_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t value : bytes) WriteStoreAt(ProcessorSpot(address++).spot, value);
  }
};

TEST_F(ConsoleLineTest, TheLookSeesTheCountersClockUpToTheSecondToLastCycle) {
  const struct {
    const char* name;
    int32_t at;  // the instruction's address; NOPs follow it and its target
    std::vector<uint8_t> code;
    int32_t clock;  // cycles after kStart
    int32_t pushed;
    bool heldAfter;
  } cases[] = {
      {"LdaAbsoluteClockOnItsThirdCycle", 0xC000, {0xAD, 0x00, 0x02}, 3, 0xC003, true},
      {"LdaAbsoluteClockOnItsLastCycle", 0xC000, {0xAD, 0x00, 0x02}, 4, 0xC004, true},
      {"BranchOnItsPageClockOnItsFirstCycle", 0xC000, {0xD0, 0x00}, 1, 0xC002, true},
      {"BranchOnItsPageClockOnItsSecondCycle", 0xC000, {0xD0, 0x00}, 2, 0xC003, true},
      {"BranchAcrossAPageClockOnItsThirdCycle", 0xC0FD, {0xD0, 0x10}, 3, 0xC10F, true},
      {"BranchAcrossAPageClockOnItsLastCycle", 0xC0FD, {0xD0, 0x10}, 4, 0xC110, true},
      {"StaE000ReleasesItAfterTheLook", 0xC000, {0x8D, 0x00, 0xE0}, 3, 0xC003, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsoleCpuState();
    std::vector<uint8_t> code = c.code;
    code.resize(c.code.size() + 4, kNop);
    PokeRom(c.at, code);
    PokeRom(0xC10F, {kNop, kNop});
    PokeRom(0xD000, {kNop, kNop});
    PokeRom(0xFFFC, {static_cast<uint8_t>(c.at & 0xFF), static_cast<uint8_t>(c.at >> 8)});
    PokeRom(0xFFFE, {0x00, 0xD0});
    ResetProcessor();
    Write(0xC000, 0);  // a latch of 0, reloaded at the next clock: it holds the line
    Write(0xC001, 0);
    Write(0xE001, 0);
    ppu.mask = 0x18;
    ppu.control = 0x08;  // sprites from $1000
    ppu.inVblank = 0;
    cpu.p = 0x20;  // Z clear: the branches are taken
    cpu.s = 0xFF;
    cpu.a = 0;
    lineClock = {100, kStart + c.clock};
    machineClock.cycles = kStart;
    for (int pass = 0; pass < 3 && cpu.pc != 0xD001; ++pass) Step();
    EXPECT_EQ(cpu.pc, 0xD001);
    EXPECT_EQ(Peek(0x01FF) * 256 + Peek(0x01FE), c.pushed);
    EXPECT_EQ(InterruptLineHeld(), c.heldAfter);
  }
}

// The debugger's instruction line reads the same decode fields from the
// console's fetch as from the designed execution.
TEST_F(ConsoleRunTest, TheDebuggersLineNamesTheFetchedInstruction) {
  const struct {
    std::vector<uint8_t> code;
    const char* text;
  } cases[] = {
      {{0xBD, 0x00, 0x02}, "LDA $0200, X"}, {{0xBE, 0x00, 0x02}, "LDX $0200, Y"},
      {{0x96, 0x10}, "STX $10, Y"},         {{0x0A}, "ASL A"},
      {{0xD0, 0xFE}, "BNE -$02"},           {{0x6C, 0x00, 0x02}, "JMP ($0200)"},
      {{0x20, 0x00, 0xD0}, "JSR $D000"},    {{0xA9, 0x05}, "LDA #$05"},
      {{0xE1, 0x10}, "SBC ($10, X)"},       {{0x71, 0x10}, "ADC ($10), Y"},
  };
  for (const auto& c : cases) {
    int32_t at = 0x0300;
    for (uint8_t byte : c.code) Poke(at++, byte);
    cpu.pc = 0x0300;
    ConsoleFetch();
    ConsoleExecute();
    const FormattedInstruction line =
        FormatInstruction(cpu.operation, cpu.opcodeGroup, cpu.opcode, cpu.operand1, cpu.operand2);
    EXPECT_EQ(line.text, c.text);
  }
}

// ---- The console's frame and vertical blank ------------------------------------

// LDA $2002 reads on its fourth cycle, at three dots a cycle from the
// frame's phase; the flag rises at line 241 dot 1. A read a dot before
// reads it clear and leaves neither the flag nor the interrupt; on the
// dot or the next it reads it set and leaves no interrupt; later it reads
// it set and the interrupt comes. The handler at $D000 counts at $0011.
TEST_F(ConsoleRunTest, AStatusReadRacesTheFlagsRise) {
  const struct {
    const char* name;
    int16_t phase;
    int32_t readCount;  // the dot: 3 * readCount + phase
    bool readsSet;
    bool interrupts;
    bool flagAfter;
  } cases[] = {
      {"TwoDotsBefore", 0, 27507, false, true, true},
      {"OneDotBefore", 1, 27507, false, false, false},
      {"OnTheDot", 2, 27507, true, false, false},
      {"OneDotAfter", 0, 27508, true, false, false},
      {"TwoDotsAfter", 1, 27508, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsoleCpuState();
    LoadCode(0xC000, {0xAD, 0x02, 0x20, 0x85, 0x10, kNop, kNop, kNop, kNop});  // LDA $2002, STA $10
    PokeWord(0xFFFA, 0xD000);
    PokeBytes(0xD000, {0xE6, 0x11, 0x40});  // INC $11, RTI
    Poke(0x0011, 0);
    ResetProcessor();
    consoleFrame.dotPhase = c.phase;
    ppu.control = kInterruptEnable;
    ppu.inVblank = 0;
    machineClock.cycles = c.readCount - 4;
    Step(7);
    EXPECT_EQ(Peek(0x0010) & kVblankFlag, c.readsSet ? kVblankFlag : 0);
    EXPECT_EQ(Peek(0x0011), c.interrupts ? 1 : 0);
    EXPECT_EQ(ppu.status & kVblankFlag, c.flagAfter ? kVblankFlag : 0);
  }
}

// After a reset the picture processor ignores $2000, $2001, $2005 and
// $2006 until its first vertical blank ends, at the next frame's
// pre-render line dot 1 (dot 89,343 of the reset's frame, count 29,781 at
// phase 0), even before that frame's pass; $2003 is taken at once. STA
// abs writes on its fourth cycle.
TEST_F(ConsoleRunTest, WritesAfterAResetWaitForTheFirstVerticalBlanksEnd) {
  const struct {
    int32_t writeCount;
    bool taken;
  } cases[] = {
      {kConsoleResetCycles + 4, false},
      {29780, false},  // dot 89,340: the pre-render line's dot 339
      {29781, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writeCount);
    // STA $2000, STA $2001, STA $2005, STA $2006, STA $2003
    LoadCode(0xC000, {0x8D, 0x00, 0x20, 0x8D, 0x01, 0x20, 0x8D, 0x05, 0x20, 0x8D, 0x06, 0x20, 0x8D,
                      0x03, 0x20});
    ResetProcessor();
    ppu.control = 0;
    ppu.mask = 0;
    ppu.spriteAddress = 0;
    ppu.writeToggle = 0;
    ppu.inVblank = -1;  // in the reset frame's vertical blank
    cpu.a = 0x08;
    machineClock.cycles = c.writeCount - 4;
    Step();
    EXPECT_EQ(ppu.control, c.taken ? 0x08 : 0);
    Step(4);
    EXPECT_EQ(ppu.spriteAddress, 0x08);
    if (c.writeCount < 29780) {
      EXPECT_EQ(ppu.mask, 0);
      EXPECT_EQ(ppu.writeToggle, 0);  // neither $2005 nor $2006 flipped it
      EXPECT_EQ(ppu.t, 0);
    }
  }
  // Once a frame has ended the writes are taken.
  EXPECT_EQ(ppu.mask, 0x08);
  EXPECT_FALSE(consolePpu.writesIgnored);
}

// A $2007 read below the palette gives the buffer and then fills it, so
// the first read after an address is stale; a palette read gives the
// entry at once and fills the buffer from the name table beneath.
TEST_F(ConsoleRunTest, PictureDataReadsComeThroughTheBuffer) {
  // LDA $2007 three times into $10-$12
  LoadCode(0xC000, {0xAD, 0x07, 0x20, 0x85, 0x10, 0xAD, 0x07, 0x20, 0x85, 0x11, 0xAD, 0x07, 0x20,
                    0x85, 0x12});
  const struct {
    int32_t address;
    uint8_t first;
    uint8_t second;
    uint8_t third;
    uint8_t bufferAfter;
  } cases[] = {
      {0x2400, 0x99, 0x41, 0x42, 0x43},  // the buffer's old byte, then the table's
      {0x3F01, 0x21, 0x22, 0x23, 0x52},  // the palette at once; the buffer from $2F03
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ResetProcessor();
    for (int32_t i = 0; i < 3; ++i) {
      WriteStore(StoreFile::PictureMemory, MapNameTable(0x2400 + i),
                 static_cast<uint8_t>(0x41 + i));
      WriteStore(StoreFile::PictureMemory, MapNameTable(0x2F01 + i),
                 static_cast<uint8_t>(0x50 + i));
      WriteStore(StoreFile::PictureMemory, 0x3F01 + i, static_cast<uint8_t>(0x21 + i));
    }
    consolePpu.readBuffer = 0x99;
    consolePpu.latch = 0;
    ppu.control = 0;
    ppu.vramAddress = c.address;
    Step(6);
    EXPECT_EQ(Peek(0x0010), c.first);
    EXPECT_EQ(Peek(0x0011), c.second);
    EXPECT_EQ(Peek(0x0012), c.third);
    EXPECT_EQ(consolePpu.readBuffer, c.bufferAfter);
  }
}

// $2004 writes store and step the address by 1 whatever $2000 bit 2
// says; reads do not step and give an attribute byte without bits 2-4;
// $4014 copies from the sprite address round.
TEST_F(ConsoleRunTest, SpriteMemoryStepsAsTheConsoles) {
  // STA $2004, STA $2004, LDA $2004 into $10, LDA #$02, STA $4014
  LoadCode(0xC000, {0x8D, 0x04, 0x20, 0x8D, 0x04, 0x20, 0xAD, 0x04, 0x20, 0x85, 0x10, 0xA9, 0x02,
                    0x8D, 0x14, 0x40});
  for (int32_t i = 0; i < 256; ++i) Poke(0x0200 + i, static_cast<uint8_t>(i));
  ResetProcessor();
  ppu.control = 0x04;  // $2007 steps by 32
  ppu.spriteAddress = 0x01;
  cpu.a = 0xFF;
  Step(2);
  EXPECT_EQ(ppu.spriteAddress, 0x03);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x01), 0xFF);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x02), 0xFF);
  ppu.spriteAddress = 0x02;
  Step(2);
  EXPECT_EQ(Peek(0x0010), 0xE3);  // the attribute byte's bits 2-4 read 0
  EXPECT_EQ(ppu.spriteAddress, 0x02);
  Step(2);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x02), 0x00);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x01), 0xFF);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0xFF), 0xFD);
  // A frame drawn with the picture on leaves the address at 0.
  ppu.spriteAddress = 0x40;
  ppu.mask = 0x18;
  machineClock.cycles = ConsoleVblankStartCycles() + 1;
  Step();
  EXPECT_EQ(ppu.spriteAddress, 0);
}

// ---- The sound unit on the processor's cycles ---------------------------------

// A $4017 write restarts the sequence 3 cycles after its write cycle on an
// even count from power-on (a sound-unit cycle), 4 after it on an odd one;
// STA abs writes on its fourth cycle.
TEST_F(ConsoleRunTest, AFrameCounterWriteRestartsThreeOrFourCyclesOn) {
  const struct {
    int32_t writeCount;
    int32_t restartAt;
  } cases[] = {{1000, 1003}, {1001, 1005}};
  for (const auto& c : cases) {
    LoadCode(0xC000, {0x8D, 0x17, 0x40, kNop, kNop, kNop});  // STA $4017
    ResetProcessor();
    ResetSoundUnit();
    consoleFrame.cycleParity = 0;
    cpu.a = 0x00;
    machineClock.cycles = c.writeCount - 4;
    Step();
    EXPECT_EQ(consoleSound.restartAt, c.restartAt) << c.writeCount;
    Step(3);
    RunSoundTo(machineClock.cycles);
    EXPECT_EQ(consoleSound.restartAt, -1) << c.writeCount;
    EXPECT_EQ(sound.sequencerCycle, machineClock.cycles - c.restartAt) << c.writeCount;
  }
}

// A sample fetch due by a read halts the processor before it: 3 cycles at
// an even count, 4 at an odd one; during the sprite transfer 2. The fetch
// here comes on the instruction's second cycle (an operand byte, read
// with the opcode from program ROM), so LDA abs halts at its data read.
TEST_F(ConsoleRunTest, ASampleFetchHaltsTheProcessor) {
  const struct {
    const char* name;
    uint8_t opcode;
    int32_t start;   // the count as the instruction begins
    int32_t due;     // the fetch's count after it
    int32_t cycles;  // the instruction's own
    int32_t halt;
  } cases[] = {
      {"AtAnEvenCount", 0xAD, 1001, 2, 4, 3},              // LDA $0200: halted at 1004
      {"AtAnOddCount", 0xAD, 1000, 2, 4, 4},               // at 1003
      {"DuringTheTransfer", 0x8D, 1000, 100, 4 + 513, 2},  // STA $4014
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t operand = c.opcode == 0xAD ? 0x02 : 0x14;
    const uint8_t page = c.opcode == 0xAD ? 0x02 : 0x40;
    LoadCode(0xC000, {c.opcode, operand == 0x02 ? uint8_t{0x00} : operand, page, kNop});
    ResetProcessor();
    ResetSoundUnit();
    consoleFrame.cycleParity = 0;
    cpu.a = 0x02;
    // A 17-byte sample at 54 cycles a bit, started 54 cycles before the
    // fetch: the first fetch at once, the next when its first byte starts
    // playing.
    const int32_t started = c.start + c.due - 54;
    machineClock.cycles = started;
    RunSoundTo(started);
    for (const auto& [address, value] :
         {std::pair{0x4010, 0x0F}, std::pair{0x4013, 0x01}, std::pair{0x4015, 0x10}})
      WriteSoundRegister(address, static_cast<int16_t>(value), FramePosition{started, 0});
    EXPECT_EQ(TakeSampleFetches(), 1);
    EXPECT_EQ(consoleSound.nextEvent, c.start + c.due);
    machineClock.cycles = c.start;
    Step();
    EXPECT_EQ(machineClock.cycles, c.start + c.cycles + c.halt);
  }
}

}  // namespace
}  // namespace quazmir
