// The joypad key table: the sixteen keys that stand for the two joypads'
// buttons, read by the frame step, the debugger, and through the keyboard's
// hooks the held keys and the gamepads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard/keyboard.h"

namespace quazmir {

// A key of the joypads, as the frame step presses its button (for one frame
// when pressed, on every frame while held) and the debugger toggles it: the
// key text after upper-casing (an extended key is a zero character, then
// the scan code), the pad (1 or 2) and the button bit.
struct JoypadKey {
  bool extended;
  char code;
  int16_t pad;
  int16_t button;
};
// The row of the key, or nullptr.
const JoypadKey* FindJoypadKey(const std::string& key);
// The key text of the pad's (1 or 2) button with the bit number (0 A to
// 7 Right), "" when no key has it.
std::string KeyOfJoypadButton(int pad, int bit);
// buttons1 or buttons2 of the key's pad.
int16_t& JoypadButtons(const JoypadKey& key);

// Whether the key (in any letter case) is one of the sixteen joypad keys.
bool PressesJoypadButton(const std::string& key);
// The button the key (in any letter case) stands for, pad 0 for none: what
// a front end holds down while the key is.
JoypadButton ButtonOfJoypadKey(const std::string& key);
// The table's lookups so far, by key or by button: a key or a button is
// looked up as it goes down, never again while it is held.
int64_t JoypadKeyLookups();
void ResetJoypadKeyLookups();
// Whether the key text is the character code, or with extended the zero
// character and then the scan code.
bool KeyMatches(const std::string& key, bool extended, char code);

}  // namespace quazmir
