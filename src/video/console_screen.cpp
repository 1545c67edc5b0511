// Placeholder: replaced when this subsystem is built.
#include "video/console_screen.h"

namespace quazmir {
int16_t backPage;
uint16_t drawingPage;
const ConsoleColour ConsolePalette[71] = {};
void EnterConsoleScreen() {}
void WaitRetraces(int16_t) {}
void ResetConsoleScreen() { backPage = 0; drawingPage = 0; }
}  // namespace quazmir
