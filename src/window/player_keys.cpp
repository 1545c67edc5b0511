#include "window/player_keys.h"

#include <map>
#include <string>

#include "platform/host/ascii.h"
#include "platform/keyboard/keyboard.h"
#include "window/key_translation.h"
#include "window/settings.h"

namespace quazmir {

namespace {

// The button each key given a button holds now, by SDL's key.
std::map<SDL_Keycode, JoypadButton> heldThroughSettings;

struct Button {
  int joypad = -1;  // 0 or 1, -1 for none
  int bit = 0;
};

Button GivenButton(SDL_Keycode key) {
  for (int joypad = 0; joypad < kJoypads; ++joypad) {
    for (int bit = 0; bit < kJoypadButtons; ++bit) {
      if (playerSettings.now.keys[joypad][bit] == key) return {joypad, bit};
    }
  }
  return {};
}

// The button a key holds by design, through the program's joypad keys.
Button DesignedButton(const SDL_Keysym& key) {
  const std::string held = HeldKeyText(key);
  if (held.empty()) return {};
  const JoypadButton button = JoypadButtonOfKey(held);
  if (button.pad < 1 || button.pad > kJoypads) return {};
  return {button.pad - 1, button.bit};
}

}  // namespace

bool PlayerKeyDown(const SDL_Keysym& key, bool repeat) {
  if (!ConsolePictureShown()) return false;
  // A held key's repeat is taken as it is, without a look at the tables.
  if (repeat && heldThroughSettings.count(key.sym) != 0) return true;
  const Button designed = DesignedButton(key);
  const Button given = GivenButton(key.sym);
  if (given.joypad >= 0) {
    // A key given its own designed button goes the designed way.
    if (designed.joypad == given.joypad && designed.bit == given.bit) return false;
    const JoypadButton button{given.joypad + 1, given.bit};
    if (!repeat && heldThroughSettings.count(key.sym) == 0 && PressButton(button)) {
      heldThroughSettings[key.sym] = button;
    }
    return true;
  }
  // A designed key whose button now has another key.
  if (designed.joypad < 0) return false;
  const auto& other = playerSettings.now.keys[designed.joypad][designed.bit];
  if (!other) return false;
  SDL_Keysym otherKey = key;
  otherKey.sym = *other;
  const Button otherDesigned = DesignedButton(otherKey);
  return otherDesigned.joypad != designed.joypad || otherDesigned.bit != designed.bit;
}

bool PlayerKeyUp(const SDL_Keysym& key) {
  const auto held = heldThroughSettings.find(key.sym);
  if (held == heldThroughSettings.end()) return false;
  ReleaseButton(held->second);
  heldThroughSettings.erase(held);
  return true;
}

namespace {

// The keypad's keys that type a character while Num Lock is on.
struct KeypadText {
  SDL_Keycode key;
  char text;
};
constexpr KeypadText kKeypadTexts[] = {
    {SDLK_KP_0, '0'},        {SDLK_KP_1, '1'},     {SDLK_KP_2, '2'},      {SDLK_KP_3, '3'},
    {SDLK_KP_4, '4'},        {SDLK_KP_5, '5'},     {SDLK_KP_6, '6'},      {SDLK_KP_7, '7'},
    {SDLK_KP_8, '8'},        {SDLK_KP_9, '9'},     {SDLK_KP_PERIOD, '.'}, {SDLK_KP_DIVIDE, '/'},
    {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_MINUS, '-'}, {SDLK_KP_PLUS, '+'},
};

}  // namespace

char TextOfKey(SDL_Keycode key) {
  if (key >= ' ' && key < 127) return UpperAscii(static_cast<char>(key));
  for (const KeypadText& row : kKeypadTexts) {
    if (row.key == key) return row.text;
  }
  return 0;
}

void ResetPlayerKeys() { heldThroughSettings.clear(); }

}  // namespace quazmir
