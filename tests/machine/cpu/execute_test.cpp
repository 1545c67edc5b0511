#include "machine/cpu/execute.h"

#include <array>
#include <utility>
#include <vector>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/clock/clock_state.h"
#include "support/machine/cpu_fixture.h"

namespace quazmir {
namespace {

using test::CpuTest;

// The fields are wider than the 8-bit registers they describe, so a result that was not cut to a
// byte fails the comparison. INX from 0xFF must give 0x00 here, and 0x100 would not match.
struct Registers {
  int16_t a, x, y, p;
};

using Bytes = std::vector<std::pair<int32_t, uint8_t>>;

// One instruction at $C000: registers and memory before, everything after.
struct InstructionCase {
  // Becomes part of the generated test name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<uint8_t> code;
  Registers before;
  // Holds operands and pointers. In LdaIndirectIndexedWrapsPointer the low pointer byte sits at
  // 0xFF and the high one at 0x00, not 0x100: the pointer is 0x0320, and adding Y = 1 reads
  // 0x0321.
  Bytes memory;
  Registers after;
  // The start plus the instruction's length, except for jumps. JmpIndirectCrossesPage reads its
  // target from 0x02FF and 0x0300, giving 0x5678; the 0x99 at 0x0200 is there to expose a pointer
  // that wraps within its page.
  int32_t pc;
  // The cost of this one instruction, not a running total.
  int32_t cycles;
  // Bytes not listed here are not checked, and an empty list checks no memory. Rows for
  // read-modify-write instructions list the new value, and AdcZeroPageLeavesMemory lists the old
  // one to show that the operand is not written over.
  Bytes expectedMemory;
};

// One-letter names keep the rows short enough to read as columns. P is compared whole, so a row
// must name each flag that is expected to be set.
constexpr int16_t N = kFlagN, V = kFlagV, Z = kFlagZ, C = kFlagC, I = kFlagI, D = kFlagD;
// Every row has this bit before and after, so an instruction that rebuilds P and loses the bit
// fails.
constexpr int16_t U = 0x20;  // bit 5, set at reset

// clang-format off
const InstructionCase kInstructionCases[] = {
    // name, code at $C000, registers A X Y P before, memory before, registers after, PC, cycles, memory after
    {"LdaImmediateZero", {0xA9, 0x00}, {0x55, 0, 0, U | N}, {}, {0x00, 0, 0, U | Z}, 0xC002, 2, {}},
    {"LdaImmediateNegative", {0xA9, 0x80}, {0, 0, 0, U | Z}, {}, {0x80, 0, 0, U | N}, 0xC002, 2, {}},
    {"LdaZeroPage", {0xA5, 0x10}, {0, 0, 0, U}, {{0x10, 0x42}}, {0x42, 0, 0, U}, 0xC002, 3, {}},
    {"LdaZeroPageXWraps", {0xB5, 0xF0}, {0, 0x20, 0, U}, {{0x10, 0x43}}, {0x43, 0x20, 0, U}, 0xC002, 4, {}},
    {"LdxZeroPageY", {0xB6, 0x10}, {0, 0, 0xF5, U}, {{0x05, 0x44}}, {0, 0x44, 0xF5, U}, 0xC002, 4, {}},
    {"LdaAbsolute", {0xAD, 0x34, 0x02}, {0, 0, 0, U}, {{0x0234, 0x45}}, {0x45, 0, 0, U}, 0xC003, 4, {}},
    {"LdaAbsoluteX", {0xBD, 0x00, 0x02}, {0, 5, 0, U}, {{0x0205, 0x46}}, {0x46, 5, 0, U}, 0xC003, 4, {}},
    {"LdaAbsoluteY", {0xB9, 0x00, 0x02}, {0, 0, 6, U}, {{0x0206, 0x47}}, {0x47, 0, 6, U}, 0xC003, 4, {}},
    {"LdxAbsoluteY", {0xBE, 0x00, 0x02}, {0, 0, 7, U}, {{0x0207, 0xC8}}, {0, 0xC8, 7, U | N}, 0xC003, 4, {}},
    {"LdyAbsoluteX", {0xBC, 0x00, 0x02}, {0, 8, 0, U}, {{0x0208, 0x49}}, {0, 8, 0x49, U}, 0xC003, 4, {}},
    {"LdyImmediate", {0xA0, 0x7F}, {0, 0, 0, U}, {}, {0, 0, 0x7F, U}, 0xC002, 2, {}},
    {"LdaIndexedIndirect", {0xA1, 0x20}, {0, 4, 0, U}, {{0x24, 0x00}, {0x25, 0x03}, {0x0300, 0x4A}}, {0x4A, 4, 0, U}, 0xC002, 6, {}},
    {"LdaIndexedIndirectWrapsPointer", {0xA1, 0xFF}, {0, 0, 0, U}, {{0xFF, 0x10}, {0x00, 0x03}, {0x0310, 0x4B}}, {0x4B, 0, 0, U}, 0xC002, 6, {}},
    {"LdaIndirectIndexed", {0xB1, 0x30}, {0, 0, 0x10, U}, {{0x30, 0x00}, {0x31, 0x03}, {0x0310, 0x4C}}, {0x4C, 0, 0x10, U}, 0xC002, 5, {}},
    {"LdaIndirectIndexedWrapsPointer", {0xB1, 0xFF}, {0, 0, 0x01, U}, {{0xFF, 0x20}, {0x00, 0x03}, {0x0321, 0x4D}}, {0x4D, 0, 0x01, U}, 0xC002, 5, {}},
    {"LdaAbsoluteXPastTheTopReadsZero", {0xBD, 0xFF, 0xFF}, {0x12, 1, 0, U}, {}, {0x00, 1, 0, U | Z}, 0xC003, 4, {}},
    {"StaAbsolute", {0x8D, 0x00, 0x03}, {0x99, 0, 0, U}, {}, {0x99, 0, 0, U}, 0xC003, 4, {{0x0300, 0x99}}},
    {"StaAbsoluteXThroughMirror", {0x9D, 0x00, 0x0B}, {0x98, 5, 0, U}, {}, {0x98, 5, 0, U}, 0xC003, 4, {{0x0305, 0x98}}},
    {"StaIndirectIndexed", {0x91, 0x40}, {0x97, 0, 2, U}, {{0x40, 0x00}, {0x41, 0x04}}, {0x97, 0, 2, U}, 0xC002, 5, {{0x0402, 0x97}}},
    {"StaIndexedIndirect", {0x81, 0x40}, {0x96, 2, 0, U}, {{0x42, 0x10}, {0x43, 0x04}}, {0x96, 2, 0, U}, 0xC002, 6, {{0x0410, 0x96}}},
    {"StaAbsoluteY", {0x99, 0x00, 0x05}, {0x95, 0, 3, U}, {}, {0x95, 0, 3, U}, 0xC003, 4, {{0x0503, 0x95}}},
    {"StxZeroPageY", {0x96, 0xFE}, {0, 0x94, 3, U}, {}, {0, 0x94, 3, U}, 0xC002, 4, {{0x01, 0x94}}},
    {"StyZeroPageX", {0x94, 0x10}, {0, 1, 0x93, U}, {}, {0, 1, 0x93, U}, 0xC002, 4, {{0x11, 0x93}}},
    {"StxZeroPage", {0x86, 0x12}, {0, 0x92, 0, U}, {}, {0, 0x92, 0, U}, 0xC002, 3, {{0x12, 0x92}}},
    {"OraImmediate", {0x09, 0x0F}, {0xF0, 0, 0, U}, {}, {0xFF, 0, 0, U | N}, 0xC002, 2, {}},
    {"AndZeroPage", {0x25, 0x10}, {0xF0, 0, 0, U}, {{0x10, 0x0F}}, {0x00, 0, 0, U | Z}, 0xC002, 3, {}},
    {"EorZeroPageX", {0x55, 0x10}, {0xFF, 1, 0, U}, {{0x11, 0x0F}}, {0xF0, 1, 0, U | N}, 0xC002, 4, {}},
    {"CmpEqual", {0xC9, 0x10}, {0x10, 0, 0, U | N}, {}, {0x10, 0, 0, U | Z | C}, 0xC002, 2, {}},
    {"CmpLess", {0xC9, 0x10}, {0x0F, 0, 0, U | C | Z}, {}, {0x0F, 0, 0, U | N}, 0xC002, 2, {}},
    {"CmpGreater", {0xC9, 0x10}, {0x20, 0, 0, U}, {}, {0x20, 0, 0, U | C}, 0xC002, 2, {}},
    {"CpxImmediate", {0xE0, 0x05}, {0, 0x05, 0, U}, {}, {0, 0x05, 0, U | Z | C}, 0xC002, 2, {}},
    {"CpyZeroPage", {0xC4, 0x10}, {0, 0, 0x01, U}, {{0x10, 0x02}}, {0, 0, 0x01, U | N}, 0xC002, 3, {}},
    {"AslAccumulator", {0x0A}, {0x80, 0, 0, U}, {}, {0x00, 0, 0, U | Z | C}, 0xC001, 2, {}},
    {"RorAccumulatorWithCarry", {0x6A}, {0x01, 0, 0, U | C}, {}, {0x80, 0, 0, U | N | C}, 0xC001, 2, {}},
    {"RolAccumulator", {0x2A}, {0x40, 0, 0, U | C}, {}, {0x81, 0, 0, U | N}, 0xC001, 2, {}},
    {"LsrAccumulator", {0x4A}, {0x01, 0, 0, U}, {}, {0x00, 0, 0, U | Z | C}, 0xC001, 2, {}},
    {"AslZeroPage", {0x06, 0x10}, {0, 0, 0, U}, {{0x10, 0xC1}}, {0, 0, 0, U | N | C}, 0xC002, 5, {{0x10, 0x82}}},
    {"LsrAbsolute", {0x4E, 0x00, 0x03}, {0, 0, 0, U}, {{0x0300, 0x02}}, {0, 0, 0, U}, 0xC003, 6, {{0x0300, 0x01}}},
    {"RolZeroPageX", {0x36, 0x10}, {0, 2, 0, U | C}, {{0x12, 0x80}}, {0, 2, 0, U | C}, 0xC002, 6, {{0x12, 0x01}}},
    {"RorAbsoluteX", {0x7E, 0x00, 0x03}, {0, 1, 0, U}, {{0x0301, 0x01}}, {0, 1, 0, U | Z | C}, 0xC003, 6, {{0x0301, 0x00}}},
    {"IncAbsoluteXWraps", {0xFE, 0x00, 0x03}, {0, 2, 0, U}, {{0x0302, 0xFF}}, {0, 2, 0, U | Z}, 0xC003, 6, {{0x0302, 0x00}}},
    {"DecZeroPageWraps", {0xC6, 0x10}, {0, 0, 0, U}, {{0x10, 0x00}}, {0, 0, 0, U | N}, 0xC002, 5, {{0x10, 0xFF}}},
    {"AdcNoCarry", {0x69, 0x01}, {0x10, 0, 0, U}, {}, {0x11, 0, 0, U}, 0xC002, 2, {}},
    {"AdcCarryOutNoOverflow", {0x69, 0xF0}, {0x20, 0, 0, U | C}, {}, {0x11, 0, 0, U | C}, 0xC002, 2, {}},
    {"AdcSignedOverflow", {0x69, 0x50}, {0x50, 0, 0, U}, {}, {0xA0, 0, 0, U | N | V}, 0xC002, 2, {}},
    {"AdcNegativeOverflow", {0x69, 0x80}, {0x80, 0, 0, U}, {}, {0x00, 0, 0, U | Z | C | V}, 0xC002, 2, {}},
    {"AdcToZeroClearsOverflow", {0x69, 0x01}, {0xFF, 0, 0, U | V}, {}, {0x00, 0, 0, U | Z | C}, 0xC002, 2, {}},
    {"AdcZeroPageLeavesMemory", {0x65, 0x10}, {0x10, 0, 0, U | C}, {{0x10, 0x05}}, {0x16, 0, 0, U}, 0xC002, 3, {{0x10, 0x05}}},
    {"SbcWithCarry", {0xE9, 0x01}, {0x10, 0, 0, U | C}, {}, {0x0F, 0, 0, U | C}, 0xC002, 2, {}},
    {"SbcWithBorrowIn", {0xE9, 0x01}, {0x10, 0, 0, U}, {}, {0x0E, 0, 0, U | C}, 0xC002, 2, {}},
    {"SbcBorrowOut", {0xE9, 0x20}, {0x10, 0, 0, U | C}, {}, {0xF0, 0, 0, U | N}, 0xC002, 2, {}},
    {"SbcToZero", {0xE9, 0x10}, {0x10, 0, 0, U | C}, {}, {0x00, 0, 0, U | Z | C}, 0xC002, 2, {}},
    {"SbcOverflowDown", {0xE9, 0x01}, {0x80, 0, 0, U | C}, {}, {0x7F, 0, 0, U | C | V}, 0xC002, 2, {}},
    {"SbcOverflowUp", {0xE9, 0xFF}, {0x7F, 0, 0, U | C}, {}, {0x80, 0, 0, U | N | V}, 0xC002, 2, {}},
    {"SbcBorrowInCrossesZero", {0xE9, 0x00}, {0x00, 0, 0, U}, {}, {0xFF, 0, 0, U | N}, 0xC002, 2, {}},
    {"BitZeroPage", {0x24, 0x10}, {0x01, 0, 0, U}, {{0x10, 0xC0}}, {0x01, 0, 0, U | N | V | Z}, 0xC002, 3, {}},
    {"BitAbsoluteClearsFlags", {0x2C, 0x00, 0x03}, {0x01, 0, 0, U | N | V | Z}, {{0x0300, 0x01}}, {0x01, 0, 0, U}, 0xC003, 4, {}},
    {"Inx", {0xE8}, {0, 0xFF, 0, U}, {}, {0, 0x00, 0, U | Z}, 0xC001, 2, {}},
    {"Iny", {0xC8}, {0, 0, 0x7F, U}, {}, {0, 0, 0x80, U | N}, 0xC001, 2, {}},
    {"DexWraps", {0xCA}, {0, 0, 0, U}, {}, {0, 0xFF, 0, U | N}, 0xC001, 2, {}},
    {"Dey", {0x88}, {0, 0, 1, U}, {}, {0, 0, 0, U | Z}, 0xC001, 2, {}},
    {"Tax", {0xAA}, {0x80, 0, 0, U}, {}, {0x80, 0x80, 0, U | N}, 0xC001, 2, {}},
    {"Tay", {0xA8}, {0x00, 0, 5, U}, {}, {0x00, 0, 0, U | Z}, 0xC001, 2, {}},
    {"Txa", {0x8A}, {0, 0x33, 0, U}, {}, {0x33, 0x33, 0, U}, 0xC001, 2, {}},
    {"Tya", {0x98}, {0, 0, 0x90, U}, {}, {0x90, 0, 0x90, U | N}, 0xC001, 2, {}},
    {"Clc", {0x18}, {0, 0, 0, U | C}, {}, {0, 0, 0, U}, 0xC001, 2, {}},
    {"Sec", {0x38}, {0, 0, 0, U}, {}, {0, 0, 0, U | C}, 0xC001, 2, {}},
    {"Cli", {0x58}, {0, 0, 0, U | I}, {}, {0, 0, 0, U}, 0xC001, 2, {}},
    {"Sei", {0x78}, {0, 0, 0, U}, {}, {0, 0, 0, U | I}, 0xC001, 2, {}},
    {"Clv", {0xB8}, {0, 0, 0, U | V}, {}, {0, 0, 0, U}, 0xC001, 2, {}},
    {"Cld", {0xD8}, {0, 0, 0, U | D}, {}, {0, 0, 0, U}, 0xC001, 2, {}},
    {"SedLeavesAdditionBinary", {0xF8}, {0, 0, 0, U}, {}, {0, 0, 0, U | D}, 0xC001, 2, {}},
    {"Nop", {0xEA}, {1, 2, 3, U | C}, {}, {1, 2, 3, U | C}, 0xC001, 2, {}},
    {"JmpAbsolute", {0x4C, 0x34, 0x12}, {0, 0, 0, U}, {}, {0, 0, 0, U}, 0x1234, 3, {}},
    {"JmpIndirectCrossesPage", {0x6C, 0xFF, 0x02}, {0, 0, 0, U}, {{0x02FF, 0x78}, {0x0300, 0x56}, {0x0200, 0x99}}, {0, 0, 0, U}, 0x5678, 5, {}},
    {"ImmediateStoreSkipsItsOperand", {0x80, 0x20}, {0, 0, 0x11, U}, {{0x20, 0x00}}, {0, 0, 0x11, U}, 0xC002, 2, {{0x20, 0x00}}},
    {"UnusedOpcodeRunsAsNop", {0x03, 0xA9, 0x00}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0xC001, 2, {}},
    {"UnusedGroup26RunsAsNop", {0x1A}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0xC001, 2, {}},
    {"UnusedGroup31RunsAsNop", {0xFF}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0xC001, 2, {}},
};
// clang-format on

class InstructionTest : public CpuTest, public ::testing::WithParamInterface<InstructionCase> {};

TEST_P(InstructionTest, RunsAsDescribed) {
  const InstructionCase& c = GetParam();
  int32_t address = 0xC000;
  for (uint8_t byte : c.code) Poke(address++, byte);
  for (const auto& [at, value] : c.memory) Poke(at, value);
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  cpu.a = c.before.a;
  cpu.x = c.before.x;
  cpu.y = c.before.y;
  cpu.p = c.before.p;
  machineClock.cycles = 100;
  Step();
  EXPECT_EQ(cpu.a, c.after.a);
  EXPECT_EQ(cpu.x, c.after.x);
  EXPECT_EQ(cpu.y, c.after.y);
  EXPECT_EQ(cpu.p, c.after.p);
  EXPECT_EQ(cpu.pc, c.pc);
  EXPECT_EQ(machineClock.cycles - 100, c.cycles);
  EXPECT_EQ(cpu.s, 0xFF);
  for (const auto& [at, value] : c.expectedMemory) EXPECT_EQ(Peek(at), value) << "at " << at;
}

// The generator replaces the default numeric suffix with the row's name, so a failure points at
// its row even after rows are inserted or moved.
INSTANTIATE_TEST_SUITE_P(Instructions, InstructionTest, ::testing::ValuesIn(kInstructionCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Bits 7-6 of the opcode pick the flag, bit 5 the value that takes the branch.
TEST_F(CpuTest, EveryBranchTakesItsConditionOnly) {
  const int16_t flags[4] = {kFlagN, kFlagV, kFlagC, kFlagZ};
  for (int opcode = 0x10; opcode <= 0xF0; opcode += 0x20) {
    const int16_t flag = flags[opcode >> 6];
    const bool takenWhenSet = (opcode & 0x20) != 0;
    for (bool set : {false, true}) {
      PokeBytes(0xC000, {static_cast<uint8_t>(opcode), 0x10});
      cpu.pc = 0xC000;
      cpu.p = static_cast<int16_t>(set ? (0x20 | flag) : (0xFF & ~flag));
      const int16_t p = cpu.p;
      machineClock.cycles = 0;
      Step();
      const int32_t expected = set == takenWhenSet ? 0xC012 : 0xC002;
      EXPECT_EQ(cpu.pc, expected) << "opcode " << opcode << " flag set " << set;
      EXPECT_EQ(machineClock.cycles, 2);
      EXPECT_EQ(cpu.p, p);
    }
  }
}

TEST_F(CpuTest, BackwardBranchKeepsItsSignedOffset) {
  // 0xFE is -2 as a signed byte, and 0xC002 - 2 leads back to 0xC000. Read as unsigned it would
  // land at 0xC100.
  PokeBytes(0xC000, {0xD0, 0xFE});  // BNE to itself
  cpu.pc = 0xC000;
  cpu.p = 0x20;
  Step();
  EXPECT_EQ(cpu.pc, 0xC000);
  // The operand is kept already sign-extended, so its readers must not extend it again or expect
  // 0xFE.
  EXPECT_EQ(cpu.operand1, -2);
  // 0x80 is the most negative offset. The target 0xBF92 lies in a lower page, so the borrow must
  // reach the high byte of PC.
  PokeBytes(0xC010, {0xF0, 0x80});  // BEQ -128
  cpu.pc = 0xC010;
  cpu.p = 0x20 | kFlagZ;
  Step();
  EXPECT_EQ(cpu.pc, 0xC012 - 128);
}

TEST_F(CpuTest, SubroutineCallPushesReturnAddressHighByteFirst) {
  PokeBytes(0xC000, {0x20, 0x00, 0xD0});  // JSR $D000
  Poke(0xD000, 0x60);                     // RTS
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  machineClock.cycles = 0;
  Step();
  EXPECT_EQ(cpu.pc, 0xD000);
  EXPECT_EQ(machineClock.cycles, 6);
  EXPECT_EQ(Peek(0x01FF), 0xC0);
  EXPECT_EQ(Peek(0x01FE), 0x02);
  EXPECT_EQ(cpu.s, 0xFD);
  Step();
  EXPECT_EQ(cpu.pc, 0xC003);
  EXPECT_EQ(machineClock.cycles, 12);
  EXPECT_EQ(cpu.s, 0xFF);
}

// A jump table through the stack: push an address minus one and return to it.
TEST_F(CpuTest, ReturnGoesToAnAddressPushedByTheProgram) {
  // The high byte 0xD1 is pushed first so that the low byte 0x22 is on top, where the return pulls
  // it first.
  PokeBytes(0xC000, {0xA9, 0xD1, 0x48, 0xA9, 0x22, 0x48, 0x60});  // push $D122, RTS
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  // Two loads, two pushes and the return make five instructions; 0xD122 + 1 is then 0xD123.
  Step(5);
  EXPECT_EQ(cpu.pc, 0xD123);
  EXPECT_EQ(cpu.s, 0xFF);
}

TEST_F(CpuTest, BreakPushesReturnAddressAndStatusAndTakesItsVector) {
  PokeWord(0xFFFE, 0xE000);
  Poke(0xC000, 0x00);
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  cpu.p = 0x20 | kFlagC;
  machineClock.cycles = 0;
  Step();
  EXPECT_EQ(cpu.pc, 0xE000);
  EXPECT_EQ(machineClock.cycles, 7);
  EXPECT_EQ(Peek(0x01FF), 0xC0);
  EXPECT_EQ(Peek(0x01FE), 0x02);
  EXPECT_EQ(Peek(0x01FD), 0x30 | kFlagC);
  EXPECT_EQ(cpu.p, 0x20 | kFlagC | kFlagI);
  EXPECT_EQ(cpu.s, 0xFC);
}

TEST_F(CpuTest, ReturnFromInterruptPullsStatusThenLowThenHigh) {
  PokeBytes(0x01FD, {0xC3, 0x34, 0x12});  // P, PC low, PC high
  Poke(0xC000, 0x40);
  cpu.pc = 0xC000;
  cpu.s = 0xFC;
  machineClock.cycles = 0;
  Step();
  EXPECT_EQ(cpu.p, 0xE3);  // bit 5 reads 1 whatever was pulled
  EXPECT_EQ(cpu.pc, 0x1234);
  EXPECT_EQ(cpu.s, 0xFF);
  EXPECT_EQ(machineClock.cycles, 7);
}

// B exists only in the pushed copies: a pulled byte never leaves bit 4 in
// P, and bit 5 always reads 1.
TEST_F(CpuTest, PlpAndRtiKeepNeitherBNorAClearBit5) {
  // The expected value is the pulled byte with bit 4 cleared and bit 5 set: 0xDB becomes 0xCB,
  // then 0xEB.
  const struct {
    uint8_t pulled;
    int16_t p;
  } cases[] = {{0x00, 0x20}, {0x10, 0x20}, {0x30, 0x20}, {0xFF, 0xEF}, {0xDB, 0xEB}, {0x81, 0xA1}};
  for (uint8_t opcode : {uint8_t{0x28}, uint8_t{0x40}}) {  // PLP, RTI
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "opcode " << int{opcode} << " pulls " << int{c.pulled});
      // PLP takes just the first byte, while RTI also pulls the other two as the address 0xC000.
      // One layout serves both opcodes.
      PokeBytes(0x01FD, {c.pulled, 0x00, 0xC0});
      Poke(0xC000, opcode);
      cpu.pc = 0xC000;
      cpu.s = 0xFC;
      cpu.p = 0x20;
      Step();
      EXPECT_EQ(cpu.p, c.p);
    }
  }
}

// BRK pushes B, RTI drops it again: no B is left in P.
TEST_F(CpuTest, BreakThenReturnLeavesNoBInStatus) {
  PokeWord(0xFFFE, 0xE000);
  Poke(0xC000, 0x00);  // BRK
  Poke(0xE000, 0x40);  // RTI
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  cpu.p = 0x20 | kFlagN | kFlagC;
  Step(2);
  EXPECT_EQ(cpu.pc, 0xC002);
  EXPECT_EQ(cpu.s, 0xFF);
  EXPECT_EQ(cpu.p, 0x20 | kFlagN | kFlagC);
}

TEST_F(CpuTest, StackInstructions) {
  PokeBytes(0xC000,
            {0x08, 0x48, 0xA9, 0x00, 0x28, 0x68, 0x9A, 0xBA});  // PHP PHA LDA #0 PLP PLA TXS TSX
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  cpu.p = kFlagC;  // bit 5 clear: PHP sets it and B in the pushed copy
  cpu.a = 0x00;
  machineClock.cycles = 0;
  Step(2);
  EXPECT_EQ(Peek(0x01FF), 0x30 | kFlagC);
  EXPECT_EQ(Peek(0x01FE), 0x00);
  EXPECT_EQ(machineClock.cycles, 6);
  Step(2);  // LDA #0 sets Z; PLP pulls the pushed A
  EXPECT_EQ(cpu.p, 0x20);
  EXPECT_EQ(machineClock.cycles, 12);
  Step();  // PLA pulls the pushed P: $31, not zero
  EXPECT_EQ(cpu.a, 0x31);
  EXPECT_EQ(cpu.p & (kFlagZ | kFlagN), 0);
  EXPECT_EQ(machineClock.cycles, 16);
  cpu.x = 0x80;
  Step();  // TXS changes no flag
  EXPECT_EQ(cpu.s, 0x80);
  EXPECT_EQ(cpu.p & kFlagN, 0);
  cpu.s = 0x00;
  Step();  // TSX sets Z from S
  EXPECT_EQ(cpu.x, 0x00);
  EXPECT_NE(cpu.p & kFlagZ, 0);
}

TEST_F(CpuTest, PhpPushesStatusWithBitsFiveAndFourSet) {
  const struct {
    int16_t p;
    uint8_t pushed;
  } cases[] = {{0x20, 0x30}, {0x00, 0x30}, {0xEF, 0xFF}, {0xC3, 0xF3}};
  // The cases cover both bits clear, both set after a full P, and a mix: 0xC3 | 0x30 gives 0xF3.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "P " << c.p);
    Poke(0xC000, 0x08);
    cpu.pc = 0xC000;
    cpu.s = 0xFF;
    cpu.p = c.p;
    Step();
    EXPECT_EQ(Peek(0x01FF), c.pushed);
    EXPECT_EQ(cpu.p, c.p);  // the register itself is not changed
  }
}

TEST_F(CpuTest, PullOfZeroSetsZero) {
  PokeBytes(0xC000, {0x68});
  Poke(0x0100, 0x00);
  cpu.pc = 0xC000;
  cpu.s = 0xFF;  // the pull wraps to $0100
  // Nonzero beforehand, so a pull that did nothing could not pass.
  cpu.a = 5;
  Step();
  EXPECT_EQ(cpu.a, 0);
  EXPECT_NE(cpu.p & kFlagZ, 0);
  EXPECT_EQ(cpu.s, 0x00);
}

// The debugger's instruction line reads what the two stages leave behind.
struct DecodeCase {
  uint8_t opcode;
  // Below 32 this is the low five bits of the opcode: 0xB1 gives 17. Values from 32 up mark
  // opcodes handled apart from others with the same low bits, as 0x8A, which would be 10 but is
  // given 36.
  int16_t group;
  // Addressing modes of one instruction share a value: 0xA5, 0xB5, 0xB1 and 0xB9 all become 0xAD,
  // the absolute form. Opcodes without such a family, such as 0xD0 or 0x18, keep their own number.
  int16_t operation;
};
// clang-format off
const DecodeCase kDecodeCases[] = {
    {0x00, 35, 0x00}, {0x20, 32, 0x20}, {0x40, 35, 0x40}, {0x60, 35, 0x60}, {0x80, 0, 0x8C},
    {0xA0, 0, 0xAC},  {0xC0, 0, 0xCC},  {0xE0, 0, 0xEC},  {0xA1, 1, 0xAD},  {0xA2, 2, 0xAE},
    {0xA5, 5, 0xAD},  {0x08, 8, 0x08},  {0x69, 9, 0x6D},  {0x0A, 10, 0x0E}, {0x6A, 10, 0x6E},
    {0x8A, 36, 0x8A}, {0xAA, 36, 0xAA}, {0xCA, 36, 0xCA}, {0xEA, 36, 0xEA}, {0x2C, 12, 0x2C},
    {0x6C, 33, 0x6C}, {0x4C, 12, 0x4C}, {0xD0, 16, 0xD0}, {0xB1, 17, 0xAD}, {0x96, 22, 0x8E},
    {0xB5, 21, 0xAD}, {0x18, 24, 0x18}, {0xB9, 25, 0xAD}, {0x9A, 26, 0x9A}, {0xBA, 26, 0xBA},
    {0xBE, 30, 0xAE}, {0xBD, 29, 0xAD}, {0x7C, 28, 0x6C}, {0x03, 3, 0x03},  {0x1A, 26, 0x1A},
};
// clang-format on

TEST_F(CpuTest, StagesLeaveGroupAndOperationForTheDebugger) {
  PokeWord(0xFFFE, 0xC000);
  for (const DecodeCase& c : kDecodeCases) {
    PokeBytes(0xC000, {c.opcode, 0x10, 0x02});
    cpu.pc = 0xC000;
    cpu.s = 0xFF;
    machineClock.cycles = 0;
    Step();
    EXPECT_EQ(cpu.opcodeGroup, c.group) << "opcode " << int(c.opcode);
    EXPECT_EQ(cpu.operation, c.operation) << "opcode " << int(c.opcode);
  }
}

// Every memory operand is one positioned file access; immediate and
// accumulator operands touch no file.
TEST_F(CpuTest, EachOperandIsOneFileAccess) {
  struct {
    std::vector<uint8_t> code;
    // The fetch counts as one read whatever the instruction's length: the one-byte ASL and the
    // three-byte STA both list a single read.
    int64_t reads, writes;  // the fetch included
  } cases[] = {
      {{0xA9, 0x01}, 1, 0},        // LDA #
      {{0x0A}, 1, 0},              // ASL A
      {{0xAD, 0x00, 0x03}, 2, 0},  // LDA abs
      {{0x8D, 0x00, 0x03}, 1, 1},  // STA abs
      {{0xEE, 0x00, 0x03}, 2, 1},  // INC abs
      {{0xB1, 0x10}, 4, 0},        // LDA (zp),Y: two pointer bytes and the operand
      {{0x20, 0x00, 0xD0}, 1, 2},  // JSR
      {{0xAD, 0x02, 0x20}, 1, 0},  // LDA $2002: a register
  };
  for (const auto& c : cases) {
    int32_t address = 0xC000;
    for (uint8_t byte : c.code) Poke(address++, byte);
    cpu.pc = 0xC000;
    // Taken after the program is written, so any accesses made by the setup stay out of the
    // difference.
    const FileCounters before = fileCounters;
    Step();
    // For INC this is 2, the fetch and the old value, with one write for the new value; for LDA
    // (zp),Y it is 1 + 2 + 1 = 4.
    EXPECT_EQ(fileCounters.reads - before.reads, c.reads) << "opcode " << int(c.code[0]);
    EXPECT_EQ(fileCounters.writes - before.writes, c.writes) << "opcode " << int(c.code[0]);
  }
}

// A read-modify-write of a board register writes the unchanged value and
// then the result on the next cycle; MMC1 takes only the first. After three
// bits of 0, INC of a byte of $FF resets the port, so the next five bits
// load program bank 1 (the result, 0, would have been a fourth bit and made
// the register $10: bank 0). DEC of a byte of $01 shifts in its 1 and not
// the 0. Work RAM keeps the one write of the result.
TEST_F(CpuTest, ReadModifyWriteHandsTheBoardBothWritesACycleApart) {
  struct Case {
    const char* name;
    uint8_t opcode;
    uint8_t byte;  // at $FFF0
    int bitsBefore;
    int bitsAfter;  // bits of 0 written after it
    int bankAt8000;
  };
  const Case cases[] = {{"IncOfFFResets", 0xEE, 0xFF, 3, 0, 1},
                        {"DecOf01ShiftsInOne", 0xCE, 0x01, 0, 4, 1},
                        {"LsrOfFFResets", 0x4E, 0xFF, 3, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<uint8_t, kCartridgeHeaderSize> header{'N', 'E', 'S', 0x1A, 2, 0, 0x10};
    SelectBoard(ParseCartridgeHeader(header));
    PlaceProgramRom(kProgramBankSize, std::vector<uint8_t>{1});  // bank 1's mark
    PlaceProgramRom(2 * kProgramBankSize - 16, std::vector<uint8_t>{c.byte});
    machineClock.cycles = 100;
    for (int bit = 0; bit < c.bitsBefore; ++bit) WriteCartridge(0xE000, 0, 10 * bit);
    PokeBytes(0x0300, {c.opcode, 0xF0, 0xFF});
    cpu.pc = 0x0300;
    Step();
    for (int bit = 0; bit < c.bitsAfter; ++bit) WriteCartridge(0xE000, 0, 200 + 10 * bit);
    if (c.bitsAfter == 0) {
      WriteCartridge(0xE000, 1, 200);
      for (int bit = 1; bit < 5; ++bit) WriteCartridge(0xE000, 0, 200 + 10 * bit);
    }
    int32_t at = 0x8000;
    EXPECT_EQ(CpuRead(at), c.bankAt8000);
  }
  // Work RAM: one write, of the result.
  Poke(0x0010, 0xFF);
  PokeBytes(0x0300, {0xEE, 0x10, 0x00});
  cpu.pc = 0x0300;
  const FileCounters poked = fileCounters;
  Step();
  EXPECT_EQ(fileCounters.writes - poked.writes, 1);
  EXPECT_EQ(Peek(0x0010), 0x00);
}

}  // namespace
}  // namespace quazmir
