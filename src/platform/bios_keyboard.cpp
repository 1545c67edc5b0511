// Placeholder: replaced when this subsystem is built.
#include "platform/keyboard.h"

namespace quazmir {
std::string ReadKey() { return {}; }
void WaitForKey() {}
std::string WaitKeyText() { return {}; }
bool PushKey(const std::string&) { return false; }
std::string ExtendedKey(uint8_t scanCode) { return std::string(1, '\0') + char(scanCode); }
int KeyBufferCount() { return 0; }
void ResetKeyboard() {}
}  // namespace quazmir
