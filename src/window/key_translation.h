// The window's keys as the program's keyboard knows them: SDL's key codes
// and modifiers to extended keys, held keys and the characters that SDL's
// text input does not deliver.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace quazmir {

// The scan code of an extended key, 0 for a key that is not one.
uint8_t ExtendedScanCode(const SDL_Keysym& key);
// The key text by which a key is held down: its extended key, or the upper
// case of a letter or digit; "" for the others.
std::string HeldKeyText(const SDL_Keysym& key);
// The character of a key that SDL's text input does not deliver, 0 for
// none: Enter, Esc, Backspace, Tab and Ctrl with a letter.
char ControlCharacter(const SDL_Keysym& key);
// Shift, Ctrl, Alt and the other modifiers and locks, no key press alone.
bool IsModifierKey(const SDL_Keysym& key);

}  // namespace quazmir
