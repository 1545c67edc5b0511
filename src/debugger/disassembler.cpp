// Placeholder: replaced when this subsystem is built.
#include "debugger/disassembler.h"

namespace quazmir {
FormattedInstruction FormatInstruction(int16_t, int16_t, int16_t, int32_t, int32_t) { return {}; }
void DrawInstructionLine() {}
const char* MnemonicFor(int16_t) { return ""; }
}  // namespace quazmir
