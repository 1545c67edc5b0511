#include "program/run/console_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/cpu/console_cpu.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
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
// kVblankStartCycles), else one instruction later: the return address
// pushed says which.
TEST_F(ConsoleRunTest, TheVerticalBlankInterruptWaitsForTheInstructionsLook) {
  const struct {
    int32_t start;  // the count as LDA $0200 (4 cycles) begins
    int32_t returnAddress;
  } cases[] = {
      {kVblankStartCycles - 2, 0xC003},  // the look at its third cycle sees the edge
      {kVblankStartCycles - 3, 0xC004},  // the edge comes on its last cycle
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
  machineClock.cycles = kVblankStartCycles - 1;  // its three cycles end past the edge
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
  ppu.status |= kVblankFlag;
  ppu.inVblank = -1;
  machineClock.cycles = kVblankStartCycles + 100;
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
      {kVblankStartCycles - 3, 0xD000, 0xD001, 0xFA},
      {kVblankStartCycles - 4, 0xE000, 0xD001, 0xF7},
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

}  // namespace
}  // namespace quazmir
