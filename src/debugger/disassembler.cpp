// The instruction line of the CPU panel. It does not decode the instruction
// bytes itself: the execution leaves `operation` (the absolute-addressing
// opcode of the instruction's family) and `opcodeGroup` (the addressing
// mode, or a marker) behind, and those two pick the mnemonic and the
// operand notation.
#include "debugger/disassembler.h"

#include <cstdint>

#include "cpu/cpu_state.h"
#include "debugger/hex_text.h"
#include "ui/fonts.h"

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
  bool byY = absolute ? opcode == 0xBE : (opcode == 0x96 || opcode == 0xB6);
  return byY ? ", Y" : ", X";
}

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
  const std::string b1 = HexByte(operand1);
  const std::string b2 = HexByte(operand2);
  // The operand text is appended even when the mnemonic is empty, so an
  // undocumented opcode may show an operand alone.
  switch (opcodeGroup) {
    case 0:  // immediate, the $80/$A0/$C0/$E0 forms
    case 2:
    case 9:
      result.text += " #$" + b1;
      result.length = 2;
      break;
    case 1:  // (zero page,X)
      result.text += " ($" + b1 + ", X)";
      result.length = 2;
      break;
    case 4:  // zero page
    case 5:
    case 6:
      result.text += " $" + b1;
      result.length = 2;
      break;
    case 8:   // implied
    case 24:  // flag instructions and TYA
    case 35:  // BRK, RTI, RTS
      result.length = 1;
      break;
    case 10:  // accumulator shifts and rotates
      result.text += " A";
      result.length = 1;
      break;
    case 12:  // absolute
    case 13:
    case 14:
    case 32:  // JSR
      result.text += " $" + b2 + b1;
      result.length = 3;
      break;
    case 16:  // relative: the signed offset itself, not the target
      if (operand1 < 0) {
        // Negated in 64 bits: the most negative 32-bit value has no
        // 32-bit size, and only the last two digits are shown anyway.
        result.text +=
            " -$" + HexByte(static_cast<int32_t>(-static_cast<int64_t>(operand1) & 0xFF));
      } else {
        result.text += " +$" + b1;
      }
      result.length = 2;
      break;
    case 17:  // (zero page),Y
      result.text += " ($" + b1 + "), Y";
      result.length = 2;
      break;
    case 20:  // zero page indexed
    case 21:
    case 22:
      result.text += " $" + b1 + IndexSuffix(opcode, false);
      result.length = 2;
      break;
    case 25:  // absolute,Y
      result.text += " $" + b2 + b1 + ", Y";
      result.length = 3;
      break;
    case 28:  // absolute indexed
    case 29:
    case 30:
      result.text += " $" + b2 + b1 + IndexSuffix(opcode, true);
      result.length = 3;
      break;
    case 33:  // JMP indirect
      result.text += " ($" + b2 + b1 + ")";
      result.length = 3;
      break;
    default:  // groups 26 and 36 and the undocumented groups: bare mnemonic
      break;
  }
  return result;
}

void DrawInstructionLine() {
  constexpr int16_t kFont = 1;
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
