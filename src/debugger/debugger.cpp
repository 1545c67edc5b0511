// Placeholder: replaced when this subsystem is built.
#include "debugger/debugger.h"

namespace quazmir {
void DebuggerStep() {}
void BuildDebuggerScreen() {}
void RefreshDebuggerPanels() {}
}  // namespace quazmir
