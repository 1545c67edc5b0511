// The instruction line of the CPU panel. It does not decode the instruction
// bytes itself: the execution leaves `operation` (the absolute-addressing
// opcode of the instruction's family) and `opcodeGroup` (the addressing
// mode, or a marker) behind, and those two pick the mnemonic and the
// operand notation.
#include "program/debugger/disassembler.h"

#include <cstdint>

#include "machine/cpu/cpu_state.h"
#include "program/debugger/hex_text.h"
#include "toolkit/fonts.h"

namespace quazmir {
namespace {

struct MnemonicEntry {
  int16_t operation;
  const char* text;
};

// Keyed by `operation`; every documented opcode reaches one of these.
constexpr MnemonicEntry MnemonicTable[] = {
    {0x00, "BRK"}, {0x08, "PHP"}, {0x0D, "ORA"}, {0x0E, "ASL"}, {0x10, "BPL"}, {0x18, "CLC"},
    {0x20, "JSR"}, {0x28, "PLP"}, {0x2C, "BIT"}, {0x2D, "AND"}, {0x2E, "ROL"}, {0x30, "BMI"},
    {0x38, "SEC"}, {0x40, "RTI"}, {0x48, "PHA"}, {0x4C, "JMP"}, {0x4D, "EOR"}, {0x4E, "LSR"},
    {0x50, "BVC"}, {0x58, "CLI"}, {0x60, "RTS"}, {0x68, "PLA"}, {0x6C, "JMP"}, {0x6D, "ADC"},
    {0x6E, "ROR"}, {0x70, "BVS"}, {0x78, "SEI"}, {0x88, "DEY"}, {0x8A, "TXA"}, {0x8C, "STY"},
    {0x8D, "STA"}, {0x8E, "STX"}, {0x90, "BCC"}, {0x98, "TYA"}, {0x9A, "TXS"}, {0xA8, "TAY"},
    {0xAA, "TAX"}, {0xAC, "LDY"}, {0xAD, "LDA"}, {0xAE, "LDX"}, {0xB0, "BCS"}, {0xB8, "CLV"},
    {0xBA, "TSX"}, {0xC8, "INY"}, {0xCA, "DEX"}, {0xCC, "CPY"}, {0xCD, "CMP"}, {0xCE, "DEC"},
    {0xD0, "BNE"}, {0xD8, "CLD"}, {0xE8, "INX"}, {0xEA, "NOP"}, {0xEC, "CPX"}, {0xED, "SBC"},
    {0xEE, "INC"}, {0xF0, "BEQ"}, {0xF8, "SED"},
};

// The register named after an indexed operand: Y for the few opcodes that
// index by Y in a group that otherwise indexes by X.
const char* IndexSuffix(int16_t opcode, bool absolute) {
  const bool byY = absolute ? IndexesAbsoluteByY(opcode) : IndexesZeroPageByY(opcode);
  return byY ? ", Y" : ", X";
}

enum class Notation {
  kNone,
  kImmediate,
  kIndexedIndirect,
  kZeroPage,
  kAccumulator,
  kAbsolute,
  kRelative,
  kIndirectIndexed,
  kZeroPageIndexed,
  kAbsoluteY,
  kAbsoluteIndexed,
  kIndirect,
};

struct OperandForm {
  Notation notation;
  int16_t length;  // instruction bytes shown; 0 for a bare mnemonic
};

// By opcodeGroup. Groups 26 and 36 and the undocumented groups show the bare
// mnemonic and no bytes.
// clang-format off
constexpr OperandForm kOperandForms[kGroupCount] = {
    {Notation::kImmediate, 2},        // 00 immediate, the $80/$A0/$C0/$E0 forms
    {Notation::kIndexedIndirect, 2},  // 01 (zero page,X)
    {Notation::kImmediate, 2},        // 02
    {Notation::kNone, 0},             // 03
    {Notation::kZeroPage, 2},         // 04 zero page
    {Notation::kZeroPage, 2},         // 05
    {Notation::kZeroPage, 2},         // 06
    {Notation::kNone, 0},             // 07
    {Notation::kNone, 1},             // 08 implied
    {Notation::kImmediate, 2},        // 09
    {Notation::kAccumulator, 1},      // 0A accumulator shifts and rotates
    {Notation::kNone, 0},             // 0B
    {Notation::kAbsolute, 3},         // 0C absolute
    {Notation::kAbsolute, 3},         // 0D
    {Notation::kAbsolute, 3},         // 0E
    {Notation::kNone, 0},             // 0F
    {Notation::kRelative, 2},         // 10 relative
    {Notation::kIndirectIndexed, 2},  // 11 (zero page),Y
    {Notation::kNone, 0},             // 12
    {Notation::kNone, 0},             // 13
    {Notation::kZeroPageIndexed, 2},  // 14 zero page indexed
    {Notation::kZeroPageIndexed, 2},  // 15
    {Notation::kZeroPageIndexed, 2},  // 16
    {Notation::kNone, 0},             // 17
    {Notation::kNone, 1},             // 18 flag instructions and TYA
    {Notation::kAbsoluteY, 3},        // 19 absolute,Y
    {Notation::kNone, 0},             // 1A
    {Notation::kNone, 0},             // 1B
    {Notation::kAbsoluteIndexed, 3},  // 1C absolute indexed
    {Notation::kAbsoluteIndexed, 3},  // 1D
    {Notation::kAbsoluteIndexed, 3},  // 1E
    {Notation::kNone, 0},             // 1F
    {Notation::kAbsolute, 3},         // 20 JSR
    {Notation::kIndirect, 3},         // 21 JMP indirect
    {Notation::kNone, 0},             // 22
    {Notation::kNone, 1},             // 23 BRK, RTI, RTS
    {Notation::kNone, 0},             // 24 TXA, TAX, DEX, NOP
};
// clang-format on
static_assert(kOperandForms[kGroupAccumulator].notation == Notation::kAccumulator);
static_assert(kOperandForms[kGroupJmpIndirect].notation == Notation::kIndirect);
static_assert(kOperandForms[kGroupBreakReturn].length == 1);
static_assert(kOperandForms[kGroupRegister].length == 0);

}  // namespace

const char* MnemonicFor(int16_t operation) {
  for (const MnemonicEntry& entry : MnemonicTable) {
    if (entry.operation == operation) return entry.text;
  }
  return "";
}

FormattedInstruction FormatInstruction(int16_t operation, int16_t opcodeGroup, int16_t opcode,
                                       int32_t operand1, int32_t operand2) {
  FormattedInstruction result{MnemonicFor(operation), 0};
  if (opcodeGroup < 0 || opcodeGroup >= kGroupCount) return result;
  const OperandForm form = kOperandForms[opcodeGroup];
  const std::string b1 = HexByte(operand1);
  const std::string b2 = HexByte(operand2);
  // The operand text is appended even when the mnemonic is empty, so an
  // undocumented opcode may show an operand alone.
  switch (form.notation) {
    case Notation::kNone:
      break;
    case Notation::kImmediate:
      result.text += " #$" + b1;
      break;
    case Notation::kIndexedIndirect:
      result.text += " ($" + b1 + ", X)";
      break;
    case Notation::kZeroPage:
      result.text += " $" + b1;
      break;
    case Notation::kAccumulator:
      result.text += " A";
      break;
    case Notation::kAbsolute:
      result.text += " $" + b2 + b1;
      break;
    case Notation::kRelative:  // the signed offset itself, not the target
      if (operand1 < 0) {
        // Negated in 64 bits: the most negative 32-bit value has no
        // 32-bit size, and only the last two digits are shown anyway.
        result.text +=
            " -$" + HexByte(static_cast<int32_t>(-static_cast<int64_t>(operand1) & 0xFF));
      } else {
        result.text += " +$" + b1;
      }
      break;
    case Notation::kIndirectIndexed:
      result.text += " ($" + b1 + "), Y";
      break;
    case Notation::kZeroPageIndexed:
      result.text += " $" + b1 + IndexSuffix(opcode, false);
      break;
    case Notation::kAbsoluteY:
      result.text += " $" + b2 + b1 + ", Y";
      break;
    case Notation::kAbsoluteIndexed:
      result.text += " $" + b2 + b1 + IndexSuffix(opcode, true);
      break;
    case Notation::kIndirect:
      result.text += " ($" + b2 + b1 + ")";
      break;
  }
  result.length = form.length;
  return result;
}

void DrawInstructionLine() {
  constexpr int16_t kFont = kFont1OnScreen;
  constexpr int16_t kColour = 0;
  constexpr int16_t kLineY = 24;
  const FormattedInstruction line =
      FormatInstruction(cpu.operation, cpu.opcodeGroup, cpu.opcode, cpu.operand1, cpu.operand2);
  DrawText(kFont, HexWord(cpu.previousPc), 304, kLineY, kColour);
  DrawText(kFont, HexByte(cpu.opcode), 352, kLineY, kColour);
  if (line.length >= 2) DrawText(kFont, HexByte(cpu.operand1), 376, kLineY, kColour);
  if (line.length >= 3) DrawText(kFont, HexByte(cpu.operand2), 400, kLineY, kColour);
  DrawText(kFont, line.text, 432, kLineY, kColour);
}

}  // namespace quazmir
