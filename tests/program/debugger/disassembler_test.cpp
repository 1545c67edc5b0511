#include "program/debugger/disassembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/cpu/cpu_state.h"
#include "machine/cpu/execute.h"
#include "machine/store/memory_store.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

// One executed instruction as the execution leaves it, and the line part
// it must give.
struct LineCase {
  int16_t opcode;
  int16_t operation;
  int16_t opcodeGroup;
  int32_t operand1;
  int32_t operand2;
  const char* text;
  int16_t length;
};

constexpr LineCase kLineCases[] = {
    {0xA9, 0xAD, 9, 0x10, 0x00, "LDA #$10", 2},       // immediate
    {0xA2, 0xAE, 2, 0x3F, 0x00, "LDX #$3F", 2},       // immediate, group 2
    {0xC0, 0xCC, 0, 0x07, 0x00, "CPY #$07", 2},       // immediate, group 0
    {0xA1, 0xAD, 1, 0x20, 0x00, "LDA ($20, X)", 2},   // (zero page,X)
    {0xB1, 0xAD, 17, 0x20, 0x00, "LDA ($20), Y", 2},  // (zero page),Y
    {0xA5, 0xAD, 5, 0x20, 0x00, "LDA $20", 2},        // zero page
    {0x84, 0x8C, 4, 0x0A, 0x00, "STY $0A", 2},        // zero page
    {0x06, 0x0E, 6, 0xFF, 0x00, "ASL $FF", 2},        // zero page
    {0x95, 0x8D, 21, 0x20, 0x00, "STA $20, X", 2},    // zero page,X
    {0x96, 0x8E, 22, 0x20, 0x00, "STX $20, Y", 2},    // zero page,Y
    {0xB6, 0xAE, 22, 0x20, 0x00, "LDX $20, Y", 2},    // zero page,Y
    {0xB4, 0xAC, 20, 0x20, 0x00, "LDY $20, X", 2},    // zero page,X
    {0xAD, 0xAD, 13, 0x00, 0x03, "LDA $0300", 3},     // absolute
    {0x2C, 0x2C, 12, 0x02, 0x20, "BIT $2002", 3},     // absolute, no warning
    {0x6D, 0x6D, 13, 0x10, 0x00, "ADC $0010", 3},     // no warning
    {0xED, 0xED, 13, 0x10, 0x00, "SBC $0010", 3},     // no warning
    {0x20, 0x20, 32, 0x00, 0x03, "JSR $0300", 3},     // JSR
    {0x6C, 0x6C, 33, 0x00, 0x03, "JMP ($0300)", 3},   // indirect
    {0x7C, 0x6C, 28, 0x00, 0x03, "JMP $0300, X", 3},  // undocumented
    {0xB9, 0xAD, 25, 0x00, 0x03, "LDA $0300, Y", 3},  // absolute,Y
    {0xBD, 0xAD, 29, 0x00, 0x03, "LDA $0300, X", 3},  // absolute,X
    {0xBE, 0xAE, 30, 0x00, 0x03, "LDX $0300, Y", 3},  // absolute,Y in group 30
    {0xBC, 0xAC, 28, 0x00, 0x03, "LDY $0300, X", 3},  // absolute,X
    {0xD0, 0xD0, 16, -10, 0x00, "BNE -$0A", 2},       // branch back
    {0xD0, 0xD0, 16, 5, 0x00, "BNE +$05", 2},         // branch forward
    {0xF0, 0xF0, 16, -128, 0x00, "BEQ -$80", 2},      // farthest back
    {0x10, 0x10, 16, 127, 0x00, "BPL +$7F", 2},       // farthest forward
    {0x0A, 0x0E, 10, 0x12, 0x34, "ASL A", 1},         // accumulator
    {0x6A, 0x6E, 10, 0x12, 0x34, "ROR A", 1},         // accumulator
    {0x00, 0x00, 35, 0x12, 0x34, "BRK", 1},           // no warning
    {0x40, 0x40, 35, 0x12, 0x34, "RTI", 1},           // no warning
    {0x60, 0x60, 35, 0x12, 0x34, "RTS", 1},           // implied, group 35
    {0x08, 0x08, 8, 0x12, 0x34, "PHP", 1},            // implied, group 8
    {0x18, 0x18, 24, 0x12, 0x34, "CLC", 1},           // implied, group 24
    {0x98, 0x98, 24, 0x12, 0x34, "TYA", 1},           // implied, group 24
    {0x9A, 0x9A, 26, 0x12, 0x34, "TXS", 0},           // group 26
    {0xBA, 0xBA, 26, 0x12, 0x34, "TSX", 0},           // group 26
    {0x8A, 0x8A, 36, 0x12, 0x34, "TXA", 0},           // group 36
    {0xAA, 0xAA, 36, 0x12, 0x34, "TAX", 0},           // group 36
    {0xCA, 0xCA, 36, 0x12, 0x34, "DEX", 0},           // group 36
    {0xEA, 0xEA, 36, 0x12, 0x34, "NOP", 0},           // group 36
    {0x80, 0x8C, 0, 0x20, 0x00, "STY #$20", 2},       // undocumented
    {0x04, 0x0C, 4, 0x20, 0x00, " $20", 2},           // operand alone
    {0x03, 0x03, 3, 0x20, 0x00, "", 0},               // nothing at all
    {0x1A, 0x1A, 26, 0x20, 0x00, "", 0},              // one-byte NOP
    {0x9D, 0x8D, 29, 0x00, 0x02, "STA $0200, X", 3},  // absolute,X
    {0x61, 0x6D, 1, 0x80, 0x00, "ADC ($80, X)", 2},   // (zero page,X)
};

TEST(FormatInstructionTest, GivesTheMnemonicOperandAndLength) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << c.opcode);
    FormattedInstruction line =
        FormatInstruction(c.operation, c.opcodeGroup, c.opcode, c.operand1, c.operand2);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.length, c.length);
  }
}

TEST(FormatInstructionTest, BranchOffsetsBeyondAByteShowTheLastTwoDigitsOfTheirSize) {
  EXPECT_EQ(FormatInstruction(0xD0, 16, 0xD0, -300, 0).text, "BNE -$2C");
  // The most negative 32-bit value has no 32-bit size.
  EXPECT_EQ(FormatInstruction(0xD0, 16, 0xD0, INT32_MIN, 0).text, "BNE -$00");
}

TEST(FormatInstructionTest, UsesOnlyTheLowEightBitsOfTheOperands) {
  FormattedInstruction line = FormatInstruction(0xAD, 13, 0xAD, 0x1FF, 0x234);
  EXPECT_EQ(line.text, "LDA $34FF");
}

TEST(MnemonicTableTest, EveryDocumentedFamilyHasAMnemonicAndOthersNone) {
  // The 57 operation codes with a mnemonic, in ascending order.
  const int16_t named[] = {0x00, 0x08, 0x0D, 0x0E, 0x10, 0x18, 0x20, 0x28, 0x2C, 0x2D, 0x2E, 0x30,
                           0x38, 0x40, 0x48, 0x4C, 0x4D, 0x4E, 0x50, 0x58, 0x60, 0x68, 0x6C, 0x6D,
                           0x6E, 0x70, 0x78, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x90, 0x98, 0x9A, 0xA8,
                           0xAA, 0xAC, 0xAD, 0xAE, 0xB0, 0xB8, 0xBA, 0xC8, 0xCA, 0xCC, 0xCD, 0xCE,
                           0xD0, 0xD8, 0xE8, 0xEA, 0xEC, 0xED, 0xEE, 0xF0, 0xF8};
  size_t next = 0;
  for (int16_t operation = -16; operation < 0x110; ++operation) {
    bool isNamed = next < std::size(named) && named[next] == operation;
    std::string text = MnemonicFor(operation);
    EXPECT_EQ(text.size(), isNamed ? 3u : 0u) << "operation " << operation;
    if (isNamed) ++next;
  }
  EXPECT_EQ(std::string(MnemonicFor(0x4C)), "JMP");
  EXPECT_EQ(std::string(MnemonicFor(0x6C)), "JMP");
}

// The 151 documented opcodes and their length in bytes.
struct DocumentedOpcode {
  int16_t opcode;
  int16_t length;
};

constexpr DocumentedOpcode kDocumentedOpcodes[] = {
    {0x00, 1}, {0x01, 2}, {0x05, 2}, {0x06, 2}, {0x08, 1}, {0x09, 2}, {0x0A, 1}, {0x0D, 3},
    {0x0E, 3}, {0x10, 2}, {0x11, 2}, {0x15, 2}, {0x16, 2}, {0x18, 1}, {0x19, 3}, {0x1D, 3},
    {0x1E, 3}, {0x20, 3}, {0x21, 2}, {0x24, 2}, {0x25, 2}, {0x26, 2}, {0x28, 1}, {0x29, 2},
    {0x2A, 1}, {0x2C, 3}, {0x2D, 3}, {0x2E, 3}, {0x30, 2}, {0x31, 2}, {0x35, 2}, {0x36, 2},
    {0x38, 1}, {0x39, 3}, {0x3D, 3}, {0x3E, 3}, {0x40, 1}, {0x41, 2}, {0x45, 2}, {0x46, 2},
    {0x48, 1}, {0x49, 2}, {0x4A, 1}, {0x4C, 3}, {0x4D, 3}, {0x4E, 3}, {0x50, 2}, {0x51, 2},
    {0x55, 2}, {0x56, 2}, {0x58, 1}, {0x59, 3}, {0x5D, 3}, {0x5E, 3}, {0x60, 1}, {0x61, 2},
    {0x65, 2}, {0x66, 2}, {0x68, 1}, {0x69, 2}, {0x6A, 1}, {0x6C, 3}, {0x6D, 3}, {0x6E, 3},
    {0x70, 2}, {0x71, 2}, {0x75, 2}, {0x76, 2}, {0x78, 1}, {0x79, 3}, {0x7D, 3}, {0x7E, 3},
    {0x81, 2}, {0x84, 2}, {0x85, 2}, {0x86, 2}, {0x88, 1}, {0x8A, 1}, {0x8C, 3}, {0x8D, 3},
    {0x8E, 3}, {0x90, 2}, {0x91, 2}, {0x94, 2}, {0x95, 2}, {0x96, 2}, {0x98, 1}, {0x99, 3},
    {0x9A, 1}, {0x9D, 3}, {0xA0, 2}, {0xA1, 2}, {0xA2, 2}, {0xA4, 2}, {0xA5, 2}, {0xA6, 2},
    {0xA8, 1}, {0xA9, 2}, {0xAA, 1}, {0xAC, 3}, {0xAD, 3}, {0xAE, 3}, {0xB0, 2}, {0xB1, 2},
    {0xB4, 2}, {0xB5, 2}, {0xB6, 2}, {0xB8, 1}, {0xB9, 3}, {0xBA, 1}, {0xBC, 3}, {0xBD, 3},
    {0xBE, 3}, {0xC0, 2}, {0xC1, 2}, {0xC4, 2}, {0xC5, 2}, {0xC6, 2}, {0xC8, 1}, {0xC9, 2},
    {0xCA, 1}, {0xCC, 3}, {0xCD, 3}, {0xCE, 3}, {0xD0, 2}, {0xD1, 2}, {0xD5, 2}, {0xD6, 2},
    {0xD8, 1}, {0xD9, 3}, {0xDD, 3}, {0xDE, 3}, {0xE0, 2}, {0xE1, 2}, {0xE4, 2}, {0xE5, 2},
    {0xE6, 2}, {0xE8, 1}, {0xE9, 2}, {0xEA, 1}, {0xEC, 3}, {0xED, 3}, {0xEE, 3}, {0xF0, 2},
    {0xF1, 2}, {0xF5, 2}, {0xF6, 2}, {0xF8, 1}, {0xF9, 3}, {0xFD, 3}, {0xFE, 3},
};

class ExecutedInstructionTest : public test::QuazmirTest {};

// The line reads what the processor's execution leaves behind, so run each
// documented opcode for real and look at the line it gives.
TEST_F(ExecutedInstructionTest, EveryDocumentedOpcodeGetsItsMnemonicAndBytes) {
  ASSERT_EQ(std::size(kDocumentedOpcodes), 151u);
  OpenStoreFiles();
  for (const DocumentedOpcode& documented : kDocumentedOpcodes) {
    SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << documented.opcode);
    cpu = {};
    cpu.s = 0xFD;
    cpu.pc = 0x8000;
    cpu.opcode = documented.opcode;
    cpu.operand1 = 0x00;  // a branch taken or not goes on at PC + 2
    cpu.operand2 = 0x02;
    cpu.operation = documented.opcode;
    cpu.opcodeGroup = documented.opcode & 0x1F;
    ExecuteInstruction();
    FormattedInstruction line =
        FormatInstruction(cpu.operation, cpu.opcodeGroup, cpu.opcode, cpu.operand1, cpu.operand2);
    const std::string mnemonic = MnemonicFor(cpu.operation);
    EXPECT_EQ(mnemonic.size(), 3u);
    EXPECT_EQ(line.text.substr(0, 3), mnemonic);
    // TXS, TSX, TXA, TAX, DEX and NOP show their opcode byte alone.
    const bool bare = cpu.opcodeGroup == 26 || cpu.opcodeGroup == 36;
    EXPECT_EQ(line.length, bare ? 0 : documented.length);
  }
}

}  // namespace
}  // namespace quazmir
