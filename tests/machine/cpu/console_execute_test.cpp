#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/console_cpu.h"
#include "machine/picture/ppu_state.h"
#include "support/machine/cpu_fixture.h"

namespace quazmir {
namespace {

class ConsoleCpuTest : public test::CpuTest {
 protected:
  // One instruction as the console's processor fetches and runs it; the
  // cycles it took.
  static int32_t Run() {
    const int32_t before = machineClock.cycles;
    ConsoleFetch();
    ConsoleExecute();
    return machineClock.cycles - before;
  }
  static void Registers(int16_t a, int16_t x, int16_t y, int16_t p, int16_t s = 0xFD) {
    cpu.a = a;
    cpu.x = x;
    cpu.y = y;
    cpu.p = p;
    cpu.s = s;
  }
};

// The console's cycle counts from the published table, without a page
// crossing, by opcode ($x0-$xF across, $0x-$Fx down); 0 for the halting
// opcodes. The branches are counted not taken here.
// clang-format off
constexpr std::array<int32_t, 256> kCycles = {
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 00
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 10
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 20
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 30
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 40
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 50
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 60
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 70
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 80
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 90
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // A0
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // B0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C0
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // D0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E0
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // F0
};
// clang-format on

// The indexed reads that cost one more across a page.
constexpr int kPageCrossReads[] = {0x11, 0x19, 0x1C, 0x1D, 0x31, 0x39, 0x3C, 0x3D, 0x51, 0x59, 0x5C,
                                   0x5D, 0x71, 0x79, 0x7C, 0x7D, 0xB1, 0xB3, 0xB9, 0xBB, 0xBC, 0xBD,
                                   0xBE, 0xBF, 0xD1, 0xD9, 0xDC, 0xDD, 0xF1, 0xF9, 0xFC, 0xFD};

bool CrossCostsOne(int opcode) {
  for (int each : kPageCrossReads)
    if (each == opcode) return true;
  return false;
}

bool IsBranch(int opcode) { return (opcode & 0x1F) == 0x10; }

// Every opcode from work RAM at $0300, its operand bytes $02 $02 and the
// zero page all $02, so every pointer is $0202: an index of 1 stays on the
// page, one of $FF crosses it.
TEST_F(ConsoleCpuTest, EveryOpcodeTakesTheConsolesCyclesWithinAndAcrossAPage) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (kCycles[static_cast<size_t>(opcode)] == 0 || IsBranch(opcode)) continue;
    for (const int16_t index : {int16_t{0x01}, int16_t{0xFF}}) {
      for (int32_t at = 0; at < 0x100; ++at) Poke(at, 0x02);
      PokeBytes(0x0300, {static_cast<uint8_t>(opcode), 0x02, 0x02});
      cpu.pc = 0x0300;
      Registers(0, index, index, 0x24);
      const int32_t expected =
          kCycles[static_cast<size_t>(opcode)] + (index == 0xFF && CrossCostsOne(opcode) ? 1 : 0);
      EXPECT_EQ(Run(), expected) << "opcode " << opcode << " index " << index;
      EXPECT_FALSE(consoleCpu.halted);
    }
  }
}

// Not taken 2, taken 3, taken to another page 4.
TEST_F(ConsoleCpuTest, BranchesTakeTwoThreeOrFourCycles) {
  const struct {
    uint8_t opcode;
    int16_t p;
    int32_t from;
    uint8_t offset;
    int32_t to;
    int32_t cycles;
  } cases[] = {
      {0xD0, 0x24 | kFlagZ, 0x0300, 0x10, 0x0302, 2},  // BNE not taken
      {0xD0, 0x24, 0x0300, 0x10, 0x0312, 3},           // BNE taken
      {0xF0, 0x24 | kFlagZ, 0x03F0, 0x20, 0x0412, 4},  // BEQ forward over the page
      {0x10, 0x24, 0x0302, 0xF0, 0x02F4, 4},           // BPL backward over the page
      {0xB0, 0x24 | kFlagC, 0x0380, 0x80, 0x0302, 3},  // BCS -128 on the page
  };
  for (const auto& c : cases) {
    PokeBytes(c.from, {c.opcode, c.offset});
    cpu.pc = c.from;
    Registers(0, 0, 0, c.p);
    EXPECT_EQ(Run(), c.cycles) << c.from;
    EXPECT_EQ(cpu.pc, c.to);
  }
}

struct Regs {
  int16_t a, x, y, p;
};
using Bytes = std::vector<std::pair<int32_t, uint8_t>>;

struct UnofficialCase {
  const char* name;
  std::vector<uint8_t> code;
  Regs before;
  Bytes memory;
  Regs after;
  int32_t pc;
  Bytes expectedMemory;
  int16_t s = 0xFD;
};

constexpr int16_t N = kFlagN, V = kFlagV, Z = kFlagZ, C = kFlagC, U = 0x24;  // U: bit 5 and I

// clang-format off
const UnofficialCase kUnofficialCases[] = {
    // name, code at $0300, A X Y P before, memory, A X Y P after, PC after, memory after
    {"SloShiftsThenOrs", {0x07, 0x10}, {0x01, 0, 0, U}, {{0x10, 0x81}}, {0x03, 0, 0, U | C}, 0x0302, {{0x10, 0x02}}},
    {"RlaRotatesThenAnds", {0x27, 0x10}, {0xFF, 0, 0, U | C}, {{0x10, 0x80}}, {0x01, 0, 0, U | C}, 0x0302, {{0x10, 0x01}}},
    {"SreShiftsThenEors", {0x47, 0x10}, {0x80, 0, 0, U}, {{0x10, 0x03}}, {0x81, 0, 0, U | N | C}, 0x0302, {{0x10, 0x01}}},
    {"RraRotatesThenAdds", {0x67, 0x10}, {0x10, 0, 0, U | C}, {{0x10, 0x02}}, {0x91, 0, 0, U | N}, 0x0302, {{0x10, 0x81}}},
    {"SaxStoresAAndX", {0x87, 0x10}, {0xF0, 0x3C, 0, U}, {}, {0xF0, 0x3C, 0, U}, 0x0302, {{0x10, 0x30}}},
    {"SaxZeroPageYIndexesByY", {0x97, 0x10}, {0xFF, 0x0F, 0x02, U}, {}, {0xFF, 0x0F, 0x02, U}, 0x0302, {{0x12, 0x0F}}},
    {"LaxLoadsBoth", {0xA7, 0x10}, {0, 0, 0, U}, {{0x10, 0x80}}, {0x80, 0x80, 0, U | N}, 0x0302, {}},
    {"LaxAbsoluteYIndexesByY", {0xBF, 0x00, 0x02}, {0, 0, 0x05, U}, {{0x0205, 0x00}}, {0, 0, 0x05, U | Z}, 0x0303, {}},
    {"DcpDecrementsThenCompares", {0xC7, 0x10}, {0x41, 0, 0, U}, {{0x10, 0x42}}, {0x41, 0, 0, U | Z | C}, 0x0302, {{0x10, 0x41}}},
    {"IscIncrementsThenSubtracts", {0xE7, 0x10}, {0x10, 0, 0, U | C}, {{0x10, 0x0F}}, {0x00, 0, 0, U | Z | C}, 0x0302, {{0x10, 0x10}}},
    {"AncSetsCarryFromBit7", {0x0B, 0x81}, {0xC0, 0, 0, U}, {}, {0x80, 0, 0, U | N | C}, 0x0302, {}},
    {"AncSecondOpcode", {0x2B, 0x01}, {0xC0, 0, 0, U | C}, {}, {0x00, 0, 0, U | Z}, 0x0302, {}},
    {"AlrAndsThenShifts", {0x4B, 0x03}, {0xFF, 0, 0, U}, {}, {0x01, 0, 0, U | C}, 0x0302, {}},
    {"ArrCarryFromBit6OverflowFrom6Xor5", {0x6B, 0xFF}, {0x80, 0, 0, U | C}, {}, {0xC0, 0, 0, U | N | V | C}, 0x0302, {}},
    {"ArrOverflowWhenBits6And5Differ", {0x6B, 0xFF}, {0x80, 0, 0, U}, {}, {0x40, 0, 0, U | V | C}, 0x0302, {}},
    {"AxsSubtractsWithoutBorrow", {0xCB, 0x01}, {0x0F, 0xFC, 0, U}, {}, {0x0F, 0x0B, 0, U | C}, 0x0302, {}},
    {"AxsBelowZeroClearsCarry", {0xCB, 0x10}, {0x0F, 0xFF, 0, U | C}, {}, {0x0F, 0xFF, 0, U | N}, 0x0302, {}},
    {"SbcImmediateEb", {0xEB, 0x01}, {0x00, 0, 0, U | C}, {}, {0xFF, 0, 0, U | N}, 0x0302, {}},
    {"NopOneByte", {0x1A, 0xFF}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0x0301, {}},
    {"NopImmediate", {0x80, 0xFF}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0x0302, {}},
    {"NopAbsoluteX", {0x1C, 0x00, 0x02}, {1, 2, 3, U}, {}, {1, 2, 3, U}, 0x0303, {}},
    {"XaaAndsAXAndImmediate", {0x8B, 0x0F}, {0xFF, 0x3C, 0, U}, {}, {0x0C, 0x3C, 0, U}, 0x0302, {}},
    {"LxaLoadsImmediateIntoBoth", {0xAB, 0x00}, {0xFF, 0x3C, 0, U}, {}, {0x00, 0x00, 0, U | Z}, 0x0302, {}},
    {"ShaStoresAXAndHighPlusOne", {0x9F, 0x00, 0x02}, {0xFF, 0xFF, 0x04, U}, {}, {0xFF, 0xFF, 0x04, U}, 0x0303, {{0x0204, 0x03}}},
    {"ShaIndirectIndexed", {0x93, 0x10}, {0xFF, 0x07, 0x01, U}, {{0x10, 0x00}, {0x11, 0x02}}, {0xFF, 0x07, 0x01, U}, 0x0302, {{0x0201, 0x03}}},
    {"ShyStoresYAndHighPlusOne", {0x9C, 0x00, 0x02}, {0, 0x01, 0xFF, U}, {}, {0, 0x01, 0xFF, U}, 0x0303, {{0x0201, 0x03}}},
    {"ShxStoresXAndHighPlusOne", {0x9E, 0x00, 0x02}, {0, 0xFE, 0x01, U}, {}, {0, 0xFE, 0x01, U}, 0x0303, {{0x0201, 0x02}}},
    {"ShxAcrossAPageStoresAtItsValueAsHigh", {0x9E, 0xF0, 0x02}, {0, 0x01, 0x20, U}, {}, {0, 0x01, 0x20, U}, 0x0303, {{0x0110, 0x01}}},
    {"LasAndsWithS", {0xBB, 0x00, 0x02}, {0, 0, 0x01, U}, {{0x0201, 0xF3}}, {0xF1, 0xF1, 0x01, U | N}, 0x0303, {}, 0xF1},
};
// clang-format on

class UnofficialTest : public ConsoleCpuTest,
                       public ::testing::WithParamInterface<UnofficialCase> {};

TEST_P(UnofficialTest, RunsAsTheConsoleDoes) {
  const UnofficialCase& c = GetParam();
  int32_t address = 0x0300;
  for (uint8_t byte : c.code) Poke(address++, byte);
  for (const auto& [at, value] : c.memory) Poke(at, value);
  cpu.pc = 0x0300;
  Registers(c.before.a, c.before.x, c.before.y, c.before.p, 0xFD);
  Run();
  EXPECT_EQ(cpu.a, c.after.a);
  EXPECT_EQ(cpu.x, c.after.x);
  EXPECT_EQ(cpu.y, c.after.y);
  EXPECT_EQ(cpu.p, c.after.p);
  EXPECT_EQ(cpu.pc, c.pc);
  EXPECT_EQ(cpu.s, c.s);
  for (const auto& [at, value] : c.expectedMemory) EXPECT_EQ(Peek(at), value) << "at " << at;
}

INSTANTIATE_TEST_SUITE_P(Opcodes, UnofficialTest, ::testing::ValuesIn(kUnofficialCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- The documented opcodes ------------------------------------------------------

// Where an operand is: every mode is laid out so that it reaches the same
// byte, $44 on the zero page or $0644, whatever the index registers hold.
enum class Mode {
  kImmediate,
  kZeroPage,
  kZeroPageX,
  kZeroPageY,
  kAbsolute,
  kAbsoluteX,
  kAbsoluteY,
  kIndirectX,
  kIndirectY,
  kAccumulator
};

struct Encoding {
  uint8_t opcode;
  Mode mode;
};

// One operation in all its modes: the byte it works on, the registers
// before and after, and the byte left there (-1: untouched). In the
// accumulator mode the byte is A, before and after.
struct FamilyCase {
  const char* name;
  std::vector<Encoding> encodings;
  Regs before;
  uint8_t value;
  Regs after;
  int16_t written = -1;
};

constexpr int32_t kZeroPageTarget = 0x44;
constexpr int32_t kAbsoluteTarget = 0x0644;

using enum Mode;

// clang-format off
const FamilyCase kFamilyCases[] = {
    // name, opcodes by mode, A X Y P before, byte, A X Y P after, byte after
    {"Ora", {{0x09, kImmediate}, {0x05, kZeroPage}, {0x15, kZeroPageX}, {0x0D, kAbsolute}, {0x1D, kAbsoluteX}, {0x19, kAbsoluteY}, {0x01, kIndirectX}, {0x11, kIndirectY}},
     {0x81, 2, 3, U}, 0x42, {0xC3, 2, 3, U | N}},
    {"And", {{0x29, kImmediate}, {0x25, kZeroPage}, {0x35, kZeroPageX}, {0x2D, kAbsolute}, {0x3D, kAbsoluteX}, {0x39, kAbsoluteY}, {0x21, kIndirectX}, {0x31, kIndirectY}},
     {0xF0, 2, 3, U | N}, 0x0F, {0x00, 2, 3, U | Z}},
    {"Eor", {{0x49, kImmediate}, {0x45, kZeroPage}, {0x55, kZeroPageX}, {0x4D, kAbsolute}, {0x5D, kAbsoluteX}, {0x59, kAbsoluteY}, {0x41, kIndirectX}, {0x51, kIndirectY}},
     {0xFF, 2, 3, U}, 0x0F, {0xF0, 2, 3, U | N}},
    {"AdcOverflowsIntoTheSign", {{0x69, kImmediate}, {0x65, kZeroPage}, {0x75, kZeroPageX}, {0x6D, kAbsolute}, {0x7D, kAbsoluteX}, {0x79, kAbsoluteY}, {0x61, kIndirectX}, {0x71, kIndirectY}},
     {0x50, 2, 3, U | C}, 0x2F, {0x80, 2, 3, U | N | V}},
    {"AdcCarriesOut", {{0x69, kImmediate}},
     {0xFF, 2, 3, U}, 0x01, {0x00, 2, 3, U | Z | C}},
    {"Sta", {{0x85, kZeroPage}, {0x95, kZeroPageX}, {0x8D, kAbsolute}, {0x9D, kAbsoluteX}, {0x99, kAbsoluteY}, {0x81, kIndirectX}, {0x91, kIndirectY}},
     {0x5A, 2, 3, U | Z}, 0x00, {0x5A, 2, 3, U | Z}, 0x5A},
    {"Lda", {{0xA9, kImmediate}, {0xA5, kZeroPage}, {0xB5, kZeroPageX}, {0xAD, kAbsolute}, {0xBD, kAbsoluteX}, {0xB9, kAbsoluteY}, {0xA1, kIndirectX}, {0xB1, kIndirectY}},
     {0x00, 2, 3, U | Z}, 0x80, {0x80, 2, 3, U | N}},
    {"CmpBelow", {{0xC9, kImmediate}, {0xC5, kZeroPage}, {0xD5, kZeroPageX}, {0xCD, kAbsolute}, {0xDD, kAbsoluteX}, {0xD9, kAbsoluteY}, {0xC1, kIndirectX}, {0xD1, kIndirectY}},
     {0x40, 2, 3, U | C}, 0x41, {0x40, 2, 3, U | N}},
    {"CmpEqual", {{0xC9, kImmediate}},
     {0x40, 2, 3, U}, 0x40, {0x40, 2, 3, U | Z | C}},
    {"SbcBorrowsAndOverflows", {{0xE9, kImmediate}, {0xE5, kZeroPage}, {0xF5, kZeroPageX}, {0xED, kAbsolute}, {0xFD, kAbsoluteX}, {0xF9, kAbsoluteY}, {0xE1, kIndirectX}, {0xF1, kIndirectY}},
     {0x50, 2, 3, U | C}, 0xB0, {0xA0, 2, 3, U | N | V}},
    {"SbcWithBorrowIn", {{0xE9, kImmediate}},
     {0x05, 2, 3, U}, 0x02, {0x02, 2, 3, U | C}},
    {"Asl", {{0x0A, kAccumulator}, {0x06, kZeroPage}, {0x16, kZeroPageX}, {0x0E, kAbsolute}, {0x1E, kAbsoluteX}},
     {0x11, 2, 3, U}, 0x81, {0x11, 2, 3, U | C}, 0x02},
    {"Rol", {{0x2A, kAccumulator}, {0x26, kZeroPage}, {0x36, kZeroPageX}, {0x2E, kAbsolute}, {0x3E, kAbsoluteX}},
     {0x11, 2, 3, U | C}, 0x80, {0x11, 2, 3, U | C}, 0x01},
    {"Lsr", {{0x4A, kAccumulator}, {0x46, kZeroPage}, {0x56, kZeroPageX}, {0x4E, kAbsolute}, {0x5E, kAbsoluteX}},
     {0x11, 2, 3, U | N}, 0x01, {0x11, 2, 3, U | Z | C}, 0x00},
    {"Ror", {{0x6A, kAccumulator}, {0x66, kZeroPage}, {0x76, kZeroPageX}, {0x6E, kAbsolute}, {0x7E, kAbsoluteX}},
     {0x11, 2, 3, U | C}, 0x02, {0x11, 2, 3, U | N}, 0x81},
    {"Stx", {{0x86, kZeroPage}, {0x96, kZeroPageY}, {0x8E, kAbsolute}},
     {0x00, 0x99, 3, U}, 0x00, {0x00, 0x99, 3, U}, 0x99},
    {"Ldx", {{0xA2, kImmediate}, {0xA6, kZeroPage}, {0xB6, kZeroPageY}, {0xAE, kAbsolute}, {0xBE, kAbsoluteY}},
     {0x00, 5, 3, U | N}, 0x00, {0x00, 0, 3, U | Z}},
    {"Sty", {{0x84, kZeroPage}, {0x94, kZeroPageX}, {0x8C, kAbsolute}},
     {0x00, 2, 0x77, U}, 0x00, {0x00, 2, 0x77, U}, 0x77},
    {"Ldy", {{0xA0, kImmediate}, {0xA4, kZeroPage}, {0xB4, kZeroPageX}, {0xAC, kAbsolute}, {0xBC, kAbsoluteX}},
     {0x00, 2, 3, U | Z}, 0xFF, {0x00, 2, 0xFF, U | N}},
    {"Dec", {{0xC6, kZeroPage}, {0xD6, kZeroPageX}, {0xCE, kAbsolute}, {0xDE, kAbsoluteX}},
     {0x00, 2, 3, U}, 0x01, {0x00, 2, 3, U | Z}, 0x00},
    {"Inc", {{0xE6, kZeroPage}, {0xF6, kZeroPageX}, {0xEE, kAbsolute}, {0xFE, kAbsoluteX}},
     {0x00, 2, 3, U}, 0x7F, {0x00, 2, 3, U | N}, 0x80},
    {"CpxEqual", {{0xE0, kImmediate}, {0xE4, kZeroPage}, {0xEC, kAbsolute}},
     {0x00, 0x10, 3, U | N}, 0x10, {0x00, 0x10, 3, U | Z | C}},
    {"CpyAbove", {{0xC0, kImmediate}, {0xC4, kZeroPage}, {0xCC, kAbsolute}},
     {0x00, 2, 0x20, U}, 0x10, {0x00, 2, 0x20, U | C}},
    {"BitTakesNAndVFromTheByte", {{0x24, kZeroPage}, {0x2C, kAbsolute}},
     {0x01, 2, 3, U}, 0xC0, {0x01, 2, 3, U | N | V | Z}},
};
// clang-format on

int32_t ModeLength(Mode mode) {
  switch (mode) {
    case kAccumulator:
      return 1;
    case kAbsolute:
    case kAbsoluteX:
    case kAbsoluteY:
      return 3;
    default:
      return 2;
  }
}

class FamilyTest : public ConsoleCpuTest, public ::testing::WithParamInterface<FamilyCase> {
 protected:
  // Places the instruction at $0300 with its operand and pointers so that it
  // reaches the target byte; returns the target's address (-1 for A or an
  // immediate).
  static int32_t PlaceInstruction(const Encoding& encoding, const Regs& regs, uint8_t value) {
    const int32_t code = 0x0300;
    auto word = [&](int32_t operand) { PokeWord(code + 1, operand); };
    auto zeroPage = [&](int32_t operand) { PokeBytes(code + 1, {static_cast<uint8_t>(operand)}); };
    PokeBytes(code, {encoding.opcode});
    switch (encoding.mode) {
      case kAccumulator:
        return -1;
      case kImmediate:
        zeroPage(value);
        return -1;
      case kZeroPage:
        zeroPage(kZeroPageTarget);
        return kZeroPageTarget;
      case kZeroPageX:
        zeroPage(kZeroPageTarget - regs.x);
        return kZeroPageTarget;
      case kZeroPageY:
        zeroPage(kZeroPageTarget - regs.y);
        return kZeroPageTarget;
      case kAbsolute:
        word(kAbsoluteTarget);
        return kAbsoluteTarget;
      case kAbsoluteX:
        word(kAbsoluteTarget - regs.x);
        return kAbsoluteTarget;
      case kAbsoluteY:
        word(kAbsoluteTarget - regs.y);
        return kAbsoluteTarget;
      case kIndirectX:
        zeroPage(0x20 - regs.x);
        PokeWord(0x20, kAbsoluteTarget);
        return kAbsoluteTarget;
      case kIndirectY:
        zeroPage(0x22);
        PokeWord(0x22, kAbsoluteTarget - regs.y);
        return kAbsoluteTarget;
    }
    return -1;
  }
};

TEST_P(FamilyTest, EveryModeGivesTheDocumentedResult) {
  const FamilyCase& c = GetParam();
  for (const Encoding& encoding : c.encodings) {
    SCOPED_TRACE(testing::Message() << "opcode " << int{encoding.opcode});
    const int32_t target = PlaceInstruction(encoding, c.before, c.value);
    if (target >= 0) Poke(target, c.value);
    const bool inA = encoding.mode == kAccumulator;
    cpu.pc = 0x0300;
    Registers(inA ? c.value : c.before.a, c.before.x, c.before.y, c.before.p);
    EXPECT_EQ(Run(), kCycles[encoding.opcode]);
    EXPECT_EQ(cpu.a, inA && c.written >= 0 ? c.written : c.after.a);
    EXPECT_EQ(cpu.x, c.after.x);
    EXPECT_EQ(cpu.y, c.after.y);
    EXPECT_EQ(cpu.p, c.after.p);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(cpu.pc, 0x0300 + ModeLength(encoding.mode));
    if (target >= 0) {
      EXPECT_EQ(Peek(target), c.written >= 0 ? c.written : c.value);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Opcodes, FamilyTest, ::testing::ValuesIn(kFamilyCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The documented opcodes without an operand to place: the stack, the
// jumps, the branches, the flags and the register steps.
struct SingleCase {
  const char* name;
  std::vector<uint8_t> code;
  Regs before;
  int16_t s;
  Bytes memory;
  Regs after;
  int16_t sAfter;
  int32_t pc;
  Bytes expectedMemory;
  int32_t cycles;
};

// clang-format off
const SingleCase kSingleCases[] = {
    // name, code at $0300, A X Y P and S before, memory, A X Y P and S after, PC after, memory after, cycles
    {"Brk", {0x00, 0xFF}, {1, 2, 3, 0x20 | C}, 0xFD, {{0xFFFE, 0x00}, {0xFFFF, 0x04}}, {1, 2, 3, U | C}, 0xFA, 0x0400, {{0x01FD, 0x03}, {0x01FC, 0x02}, {0x01FB, 0x31}}, 7},
    {"Rti", {0x40}, {1, 2, 3, U}, 0xFA, {{0x01FB, 0xC3}, {0x01FC, 0x34}, {0x01FD, 0x12}}, {1, 2, 3, 0xE3}, 0xFD, 0x1234, {}, 6},
    {"Rts", {0x60}, {1, 2, 3, U}, 0xFB, {{0x01FC, 0x33}, {0x01FD, 0x12}}, {1, 2, 3, U}, 0xFD, 0x1234, {}, 6},
    {"Jsr", {0x20, 0x34, 0x12}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFB, 0x1234, {{0x01FD, 0x03}, {0x01FC, 0x02}}, 6},
    {"JmpAbsolute", {0x4C, 0x34, 0x12}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x1234, {}, 3},
    {"JmpIndirect", {0x6C, 0x80, 0x02}, {1, 2, 3, U}, 0xFD, {{0x0280, 0x34}, {0x0281, 0x12}}, {1, 2, 3, U}, 0xFD, 0x1234, {}, 5},
    {"PhpPushesBAndBit5", {0x08}, {1, 2, 3, 0xA1}, 0xFD, {}, {1, 2, 3, 0xA1}, 0xFC, 0x0301, {{0x01FD, 0xB1}}, 3},
    {"PlpDropsB", {0x28}, {1, 2, 3, U}, 0xFC, {{0x01FD, 0xFF}}, {1, 2, 3, 0xEF}, 0xFD, 0x0301, {}, 4},
    {"Pha", {0x48}, {0x5A, 2, 3, U}, 0xFD, {}, {0x5A, 2, 3, U}, 0xFC, 0x0301, {{0x01FD, 0x5A}}, 3},
    {"PlaSetsZ", {0x68}, {0x5A, 2, 3, U}, 0xFC, {{0x01FD, 0x00}}, {0x00, 2, 3, U | Z}, 0xFD, 0x0301, {}, 4},
    {"BplTaken", {0x10, 0x10}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0312, {}, 3},
    {"BmiTaken", {0x30, 0x10}, {1, 2, 3, U | N}, 0xFD, {}, {1, 2, 3, U | N}, 0xFD, 0x0312, {}, 3},
    {"BvcTaken", {0x50, 0x10}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0312, {}, 3},
    {"BvsTaken", {0x70, 0x10}, {1, 2, 3, U | V}, 0xFD, {}, {1, 2, 3, U | V}, 0xFD, 0x0312, {}, 3},
    {"BccTaken", {0x90, 0x10}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0312, {}, 3},
    {"BcsTaken", {0xB0, 0x10}, {1, 2, 3, U | C}, 0xFD, {}, {1, 2, 3, U | C}, 0xFD, 0x0312, {}, 3},
    {"BneTaken", {0xD0, 0x10}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0312, {}, 3},
    {"BeqTaken", {0xF0, 0x10}, {1, 2, 3, U | Z}, 0xFD, {}, {1, 2, 3, U | Z}, 0xFD, 0x0312, {}, 3},
    {"BeqNotTaken", {0xF0, 0x10}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0302, {}, 2},
    {"Clc", {0x18}, {1, 2, 3, U | C}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0301, {}, 2},
    {"Sec", {0x38}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U | C}, 0xFD, 0x0301, {}, 2},
    {"Cli", {0x58}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, 0x20}, 0xFD, 0x0301, {}, 2},
    {"Sei", {0x78}, {1, 2, 3, 0x20}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0301, {}, 2},
    {"Clv", {0xB8}, {1, 2, 3, U | V}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0301, {}, 2},
    {"Cld", {0xD8}, {1, 2, 3, U | kFlagD}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0301, {}, 2},
    {"Sed", {0xF8}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U | kFlagD}, 0xFD, 0x0301, {}, 2},
    {"Tax", {0xAA}, {0x80, 0, 3, U | Z}, 0xFD, {}, {0x80, 0x80, 3, U | N}, 0xFD, 0x0301, {}, 2},
    {"Txa", {0x8A}, {0x55, 0, 3, U}, 0xFD, {}, {0x00, 0, 3, U | Z}, 0xFD, 0x0301, {}, 2},
    {"Tay", {0xA8}, {0x01, 2, 0, U | N | Z}, 0xFD, {}, {0x01, 2, 0x01, U}, 0xFD, 0x0301, {}, 2},
    {"Tya", {0x98}, {0x00, 2, 0xFF, U}, 0xFD, {}, {0xFF, 2, 0xFF, U | N}, 0xFD, 0x0301, {}, 2},
    {"Tsx", {0xBA}, {1, 2, 3, U}, 0x80, {}, {1, 0x80, 3, U | N}, 0x80, 0x0301, {}, 2},
    {"TxsLeavesTheFlags", {0x9A}, {1, 0x00, 3, U | N}, 0xFD, {}, {1, 0x00, 3, U | N}, 0x00, 0x0301, {}, 2},
    {"Inx", {0xE8}, {1, 0xFF, 3, U}, 0xFD, {}, {1, 0x00, 3, U | Z}, 0xFD, 0x0301, {}, 2},
    {"Dex", {0xCA}, {1, 0x00, 3, U}, 0xFD, {}, {1, 0xFF, 3, U | N}, 0xFD, 0x0301, {}, 2},
    {"Iny", {0xC8}, {1, 2, 0x7F, U}, 0xFD, {}, {1, 2, 0x80, U | N}, 0xFD, 0x0301, {}, 2},
    {"Dey", {0x88}, {1, 2, 0x01, U}, 0xFD, {}, {1, 2, 0x00, U | Z}, 0xFD, 0x0301, {}, 2},
    {"Nop", {0xEA}, {1, 2, 3, U}, 0xFD, {}, {1, 2, 3, U}, 0xFD, 0x0301, {}, 2},
};
// clang-format on

class SingleTest : public ConsoleCpuTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleTest, RunsAsDocumented) {
  const SingleCase& c = GetParam();
  int32_t address = 0x0300;
  for (uint8_t byte : c.code) Poke(address++, byte);
  for (const auto& [at, value] : c.memory) Poke(at, value);
  cpu.pc = 0x0300;
  Registers(c.before.a, c.before.x, c.before.y, c.before.p, c.s);
  EXPECT_EQ(Run(), c.cycles);
  EXPECT_EQ(cpu.a, c.after.a);
  EXPECT_EQ(cpu.x, c.after.x);
  EXPECT_EQ(cpu.y, c.after.y);
  EXPECT_EQ(cpu.p, c.after.p);
  EXPECT_EQ(cpu.s, c.sAfter);
  EXPECT_EQ(cpu.pc, c.pc);
  for (const auto& [at, value] : c.expectedMemory) EXPECT_EQ(Peek(at), value) << "at " << at;
}

INSTANTIATE_TEST_SUITE_P(Opcodes, SingleTest, ::testing::ValuesIn(kSingleCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Every documented opcode appears in one of the two tables above.
TEST(ConsoleCpuTables, CoverEveryDocumentedOpcode) {
  std::array<bool, 256> covered{};
  for (const FamilyCase& c : kFamilyCases)
    for (const Encoding& e : c.encodings) covered[e.opcode] = true;
  for (const SingleCase& c : kSingleCases) covered[c.code[0]] = true;
  int count = 0;
  for (bool each : covered) count += each ? 1 : 0;
  EXPECT_EQ(count, 151);
}

// TAS: S = A AND X, and that AND the high byte plus one stored.
TEST_F(ConsoleCpuTest, TasSetsTheStackPointerAndStores) {
  PokeBytes(0x0300, {0x9B, 0x00, 0x02});
  cpu.pc = 0x0300;
  Registers(0xF7, 0x7F, 0x01, U);
  Run();
  EXPECT_EQ(cpu.s, 0x77);
  EXPECT_EQ(Peek(0x0201), 0x03);
}

TEST_F(ConsoleCpuTest, EveryHaltingOpcodeStopsWhereItIs) {
  const uint8_t halting[] = {0x02, 0x12, 0x22, 0x32, 0x42, 0x52,
                             0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2};
  for (const uint8_t opcode : halting) {
    ResetConsoleCpuState();
    PokeBytes(0x0300, {opcode, 0xEA});
    cpu.pc = 0x0300;
    Run();
    EXPECT_TRUE(consoleCpu.halted) << int{opcode};
    EXPECT_EQ(consoleCpu.haltAddress, 0x0300);
    EXPECT_EQ(cpu.pc, 0x0300);
  }
}

// ---- Addressing wraps ---------------------------------------------------------

TEST_F(ConsoleCpuTest, IndexedAddressesAndFetchesWrapAtTheTop) {
  Poke(0x0000, 0x42);
  PokeBytes(0x0300, {0xBD, 0xFF, 0xFF});  // LDA $FFFF,X
  cpu.pc = 0x0300;
  Registers(0, 1, 0, U);
  EXPECT_EQ(Run(), 5);  // the carry out of the high byte is a page crossing
  EXPECT_EQ(cpu.a, 0x42);
  // (zero page),Y past $FFFF
  PokeBytes(0x0300, {0xB1, 0x20});
  PokeBytes(0x0020, {0xFF, 0xFF});
  cpu.pc = 0x0300;
  Registers(0, 0, 1, U);
  Run();
  EXPECT_EQ(cpu.a, 0x42);
}

TEST_F(ConsoleCpuTest, IndirectJumpTakesItsHighByteFromTheSamePage) {
  PokeBytes(0x0300, {0x6C, 0xFF, 0x02});  // JMP ($02FF)
  Poke(0x02FF, 0x34);
  Poke(0x0200, 0x12);
  Poke(0x0300 - 0x0000, 0x6C);
  cpu.pc = 0x0300;
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(cpu.pc, 0x1234);
}

// ---- Dummy accesses with side effects ------------------------------------------------

// LDA $21F2,X with X = $10: the unfixed $2102 and the right $2202 are both
// $2002, so the first read clears the flag the second would have seen.
TEST_F(ConsoleCpuTest, AnIndexedReadAcrossAPageReadsTheUnfixedAddressFirst) {
  PokeBytes(0x0300, {0xBD, 0xF2, 0x21});
  ppu.status = kVblankFlag;
  cpu.pc = 0x0300;
  Registers(0, 0x10, 0, U);
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(cpu.a & kVblankFlag, 0);
}

// STA $2000,X with X = 7: the write's first read is of $2007, which steps
// the picture address before the write steps it again.
TEST_F(ConsoleCpuTest, AnIndexedWriteAlwaysReadsFirst) {
  PokeBytes(0x0300, {0x9D, 0x00, 0x20});
  ppu.vramAddress = 0x2400;
  ppu.readPrimed = 1;
  cpu.pc = 0x0300;
  Registers(0x55, 7, 0, U);
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(ppu.vramAddress, 0x2402);
}

// LDA $40FF,X with X = $17: the unfixed $4016 moves joypad 1's report on.
TEST_F(ConsoleCpuTest, TheUnfixedReadReachesTheJoypad) {
  PokeBytes(0x0300, {0xBD, 0xFF, 0x40});
  controllers.readPosition1 = 0;
  cpu.pc = 0x0300;
  Registers(0, 0x17, 0, U);
  Run();
  EXPECT_EQ(controllers.readPosition1, 1);
}

// INC $2004: the read, the unchanged value written back (one step of the
// sprite address), then the result (another).
TEST_F(ConsoleCpuTest, AReadModifyWriteWritesTheUnchangedValueFirst) {
  PokeBytes(0x0300, {0xEE, 0x04, 0x20});
  WriteStore(StoreFile::SpriteMemory, 0x10, 5);
  ppu.spriteAddress = 0x10;
  cpu.pc = 0x0300;
  Registers(0, 0, 0, U);
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(ppu.spriteAddress, 0x13);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x11), 5);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x12), 6);
}

// An implied instruction at $2001 reads $2002 as its throw-away byte.
TEST_F(ConsoleCpuTest, AnImpliedInstructionReadsTheNextByte) {
  ppu.status = kVblankFlag;
  PokeBytes(0x0300, {0xEA});
  cpu.pc = 0x0300;
  Run();
  EXPECT_EQ(ppu.status, kVblankFlag);  // the byte after is work RAM
  cpu.pc = 0x2001;  // what the processor fetches there is $2001's open bus: 0, a BRK
  PokeWord(0xFFFE, 0x0300);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(ppu.status & kVblankFlag, 0);  // BRK's padding byte was $2002
}

// PLA and RTS read the stack once before they pull.
TEST_F(ConsoleCpuTest, PullsReadTheStackOnceMore) {
  PokeBytes(0x0300, {0x68});
  PokeBytes(0x01FE, {0x77});
  cpu.pc = 0x0300;
  Registers(0, 0, 0, U, 0xFD);
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(cpu.a, 0x77);
  EXPECT_EQ(cpu.s, 0xFE);
}

// ---- The sprite transfer ----------------------------------------------------------------

TEST_F(ConsoleCpuTest, TheSpriteTransferTakes513Or514Cycles) {
  for (const int32_t start : {100, 101}) {
    PokeBytes(0x0300, {0x8D, 0x14, 0x40});  // STA $4014
    cpu.pc = 0x0300;
    cpu.frameCount = 0;
    machineClock.cycles = start;
    Registers(0x02, 0, 0, U);
    // The write is the fourth cycle: on an odd cycle the transfer waits one
    // more.
    const bool odd = ((start + 4) & 1) != 0;
    EXPECT_EQ(Run(), 4 + 513 + (odd ? 1 : 0)) << start;
  }
}

// ---- Reset and interrupts -----------------------------------------------------------------

TEST_F(ConsoleCpuTest, ResetSetsIAndMovesTheStackDownByThree) {
  PokeWord(0xFFFC, 0xC123);
  Registers(0x11, 0x22, 0x33, 0x20, 0x00);
  ConsoleReset();
  EXPECT_EQ(cpu.s, 0xFD);
  EXPECT_EQ(cpu.p & kFlagI, kFlagI);
  EXPECT_EQ(cpu.pc, 0xC123);
  EXPECT_EQ(cpu.a, 0x11);
  EXPECT_EQ(cpu.x, 0x22);
  EXPECT_EQ(cpu.y, 0x33);
  ConsoleReset();
  EXPECT_EQ(cpu.s, 0xFA);
}

TEST_F(ConsoleCpuTest, AnInterruptPushesWithBClearAndSetsI) {
  PokeWord(0xFFFA, 0xD000);
  cpu.pc = 0x0345;
  Registers(0, 0, 0, 0x20 | kFlagC, 0xFD);
  const int32_t before = machineClock.cycles;
  ConsoleInterrupt(0xFFFA);
  EXPECT_EQ(machineClock.cycles - before, 7);
  EXPECT_EQ(cpu.pc, 0xD000);
  EXPECT_EQ(Peek(0x01FD), 0x03);
  EXPECT_EQ(Peek(0x01FC), 0x45);
  EXPECT_EQ(Peek(0x01FB), 0x20 | kFlagC);
  EXPECT_EQ(cpu.p, 0x20 | kFlagC | kFlagI);
}

}  // namespace
}  // namespace quazmir
