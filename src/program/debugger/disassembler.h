#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

struct FormattedInstruction {
  std::string text;  // mnemonic and operand text
  int16_t length;    // instruction bytes shown, 0 to 3
};

FormattedInstruction FormatInstruction(int16_t operation, int16_t opcodeGroup, int16_t opcode,
                                       int32_t operand1, int32_t operand2);
void DrawInstructionLine();

// The mnemonic for an operation code, empty when it has none.
const char* MnemonicFor(int16_t operation);

}  // namespace quazmir
