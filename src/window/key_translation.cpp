#include "window/key_translation.h"

#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

// What one key press means to the program; all zero for a key that is none
// of these (printable keys arrive as text input).
struct KeyMeaning {
  uint8_t scanCode = 0;   // the extended key it gives
  char held = 0;          // the character by which a letter or digit is held
  char typed = 0;         // the character it types that text input does not deliver
  bool modifier = false;  // a modifier, which is no key press on its own
};

// A row is one key, or a run of keys whose codes follow each other (F1..F10,
// A..Z, 0..9): the n-th key of a run gives the n-th scan code or character
// from the row's first.
struct KeyRow {
  SDL_Keycode key;        // the first key of the row
  int run;                // the keys in the row
  SDL_Keycode keypadKey;  // the keypad key that means the same while Num Lock is off
  uint8_t scanCode;       // the extended key it gives, 0 for none
  uint8_t altScanCode;    // the same with Alt held
  char held;              // the character it is held by when it is no extended key
  char typed;             // the character it types whatever the modifiers
  bool controlLetter;     // with Ctrl and without Alt it types its letter's control character
  bool modifier;          // no key press on its own
};

constexpr KeyRow kKeyRows[] = {
    // key, run, keypad key, scan code, with Alt, held, typed, Ctrl letter, modifier
    {SDLK_F1, 10, 0, kScanF1, kScanAltF1, 0, 0, false, false},
    {SDLK_UP, 1, SDLK_KP_8, kScanUp, kScanUp, 0, 0, false, false},
    {SDLK_DOWN, 1, SDLK_KP_2, kScanDown, kScanDown, 0, 0, false, false},
    {SDLK_LEFT, 1, SDLK_KP_4, kScanLeft, kScanLeft, 0, 0, false, false},
    {SDLK_RIGHT, 1, SDLK_KP_6, kScanRight, kScanRight, 0, 0, false, false},
    {SDLK_HOME, 1, SDLK_KP_7, kScanHome, kScanHome, 0, 0, false, false},
    {SDLK_END, 1, SDLK_KP_1, kScanEnd, kScanEnd, 0, 0, false, false},
    {SDLK_PAGEUP, 1, SDLK_KP_9, kScanPageUp, kScanPageUp, 0, 0, false, false},
    {SDLK_PAGEDOWN, 1, SDLK_KP_3, kScanPageDown, kScanPageDown, 0, 0, false, false},
    {SDLK_INSERT, 1, SDLK_KP_0, kScanInsert, kScanInsert, 0, 0, false, false},
    {SDLK_DELETE, 1, SDLK_KP_PERIOD, kScanDelete, kScanDelete, 0, 0, false, false},
    {SDLK_a, 26, 0, 0, 0, 'A', 0, true, false},
    {SDLK_0, 10, 0, 0, 0, '0', 0, false, false},
    {SDLK_RETURN, 1, 0, 0, 0, 0, kKeyEnter, false, false},
    {SDLK_KP_ENTER, 1, 0, 0, 0, 0, kKeyEnter, false, false},
    {SDLK_ESCAPE, 1, 0, 0, 0, 0, kKeyEscape, false, false},
    {SDLK_BACKSPACE, 1, 0, 0, 0, 0, kKeyBackspace, false, false},
    {SDLK_TAB, 1, 0, 0, 0, 0, kKeyTab, false, false},
    {SDLK_LSHIFT, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_RSHIFT, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_LCTRL, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_RCTRL, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_LALT, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_RALT, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_LGUI, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_RGUI, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_CAPSLOCK, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_NUMLOCKCLEAR, 1, 0, 0, 0, 0, 0, false, true},
    {SDLK_MODE, 1, 0, 0, 0, 0, 0, false, true},
};

// The one reading of the table.
KeyMeaning TranslateKey(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  for (const KeyRow& row : kKeyRows) {
    int offset = key.sym - row.key;
    // The keypad's second layer, when Num Lock does not make it type digits.
    if (row.keypadKey != 0 && key.sym == row.keypadKey && !numLock) offset = 0;
    if (offset < 0 || offset >= row.run) continue;
    KeyMeaning meaning;
    if (row.scanCode != 0) {
      meaning.scanCode = static_cast<uint8_t>((alt ? row.altScanCode : row.scanCode) + offset);
    }
    if (row.held != 0) meaning.held = static_cast<char>(row.held + offset);
    meaning.typed = row.typed;
    if (row.controlLetter && ctrl && !alt) meaning.typed = static_cast<char>(offset + 1);
    meaning.modifier = row.modifier;
    return meaning;
  }
  return {};
}

}  // namespace

uint8_t ExtendedScanCode(const SDL_Keysym& key) { return TranslateKey(key).scanCode; }

std::string HeldKeyText(const SDL_Keysym& key) {
  const KeyMeaning meaning = TranslateKey(key);
  if (meaning.scanCode != 0) return ExtendedKey(meaning.scanCode);
  if (meaning.held != 0) return std::string(1, meaning.held);
  return {};
}

char ControlCharacter(const SDL_Keysym& key) { return TranslateKey(key).typed; }

bool IsModifierKey(const SDL_Keysym& key) { return TranslateKey(key).modifier; }

}  // namespace quazmir
