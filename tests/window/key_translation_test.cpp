// The window's key translation, a row per family of keys: what each gives
// as an extended key, as a held key, as a character that text input does
// not deliver, and whether it is a modifier.
#include "window/key_translation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/keyboard.h"

namespace quazmir {
namespace {

// Each row is one key press put through all four translation functions, since one press can give
// several results: Ctrl+C holds "C" and also types character 3. The rows that give nothing matter
// as much, because they show which keys are left to text input or to the window.
TEST(KeyTranslation, EveryFamilyGivesItsKeys) {
  const std::string none;
  const struct {
    const char* what;
    SDL_Keycode sym;
    // The modifiers decide several rows. Ctrl turns a letter into its place in the alphabet (C
    // gives 3, Z gives 26), but not when Alt is down too. Num Lock takes the arrow meaning from
    // keypad 8. Alt+F3 has a code of its own, 106, while Alt+Left keeps the plain arrow's code.
    Uint16 mod;
    uint8_t scanCode;
    // Letters are held in upper case with or without Shift, so letting go of Shift first cannot
    // change which key is held. Keys with a scan code are held as their extended key.
    std::string held;
    // 0 stands for no character, as it does for no scan code above.
    char typed;
    bool modifier;
  } cases[] = {
      {"letter", SDLK_q, KMOD_NONE, 0, "Q", 0, false},
      {"last letter, shifted", SDLK_z, KMOD_LSHIFT, 0, "Z", 0, false},
      {"Ctrl with a letter", SDLK_c, KMOD_LCTRL, 0, "C", 3, false},
      {"Ctrl with the last letter", SDLK_z, KMOD_RCTRL, 0, "Z", 26, false},
      {"Ctrl and Alt with a letter", SDLK_c, KMOD_LCTRL | KMOD_LALT, 0, "C", 0, false},
      {"digit", SDLK_0, KMOD_NONE, 0, "0", 0, false},
      {"last digit", SDLK_9, KMOD_NONE, 0, "9", 0, false},
      {"F1", SDLK_F1, KMOD_NONE, kScanF1, ExtendedKey(kScanF1), 0, false},
      {"F10", SDLK_F10, KMOD_NONE, 68, ExtendedKey(68), 0, false},
      {"Alt+F3", SDLK_F3, KMOD_RALT, 106, ExtendedKey(106), 0, false},
      {"F11 is the window's own", SDLK_F11, KMOD_NONE, 0, none, 0, false},
      {"arrow", SDLK_UP, KMOD_NONE, kScanUp, ExtendedKey(kScanUp), 0, false},
      {"arrow with Alt", SDLK_LEFT, KMOD_LALT, kScanLeft, ExtendedKey(kScanLeft), 0, false},
      {"Delete", SDLK_DELETE, KMOD_NONE, kScanDelete, ExtendedKey(kScanDelete), 0, false},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, kScanPageDown, ExtendedKey(kScanPageDown), 0, false},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, kScanUp, ExtendedKey(kScanUp), 0, false},
      {"keypad 1 without Num Lock", SDLK_KP_1, KMOD_NONE, kScanEnd, ExtendedKey(kScanEnd), 0,
       false},
      {"keypad point without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, kScanDelete,
       ExtendedKey(kScanDelete), 0, false},
      {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, 0, none, 0, false},
      {"keypad 5 without Num Lock", SDLK_KP_5, KMOD_NONE, 0, none, 0, false},
      {"keypad Enter with Num Lock", SDLK_KP_ENTER, KMOD_NUM, 0, none, kKeyEnter, false},
      {"Enter", SDLK_RETURN, KMOD_NONE, 0, none, kKeyEnter, false},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, 0, none, kKeyEscape, false},
      {"Backspace", SDLK_BACKSPACE, KMOD_LCTRL, 0, none, kKeyBackspace, false},
      {"Tab", SDLK_TAB, KMOD_NONE, 0, none, kKeyTab, false},
      {"space comes as text", SDLK_SPACE, KMOD_NONE, 0, none, 0, false},
      {"Shift", SDLK_RSHIFT, KMOD_NONE, 0, none, 0, true},
      {"Ctrl", SDLK_LCTRL, KMOD_LCTRL, 0, none, 0, true},
      {"Alt Gr", SDLK_MODE, KMOD_NONE, 0, none, 0, true},
      {"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NUM, 0, none, 0, true},
      {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, 0, none, 0, true},
  };
  for (const auto& c : cases) {
    // Only sym and mod are filled in; the physical scancode stays 0, so the results have to come
    // from those two fields.
    SDL_Keysym key{};
    key.sym = c.sym;
    key.mod = c.mod;
    EXPECT_EQ(ExtendedScanCode(key), c.scanCode) << c.what;
    EXPECT_EQ(HeldKeyText(key), c.held) << c.what;
    EXPECT_EQ(ControlCharacter(key), c.typed) << c.what;
    // The key itself counts here, not the modifier state: C with Ctrl down is no modifier, and
    // Shift is one even with mod empty.
    EXPECT_EQ(IsModifierKey(key), c.modifier) << c.what;
  }
}

}  // namespace
}  // namespace quazmir
