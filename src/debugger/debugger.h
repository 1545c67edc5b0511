#pragma once

namespace quazmir {

// Shows the machine's state and returns after one key.
void DebuggerStep();
void BuildDebuggerScreen();
void RefreshDebuggerPanels();

}  // namespace quazmir
