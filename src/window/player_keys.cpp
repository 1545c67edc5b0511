#include "window/player_keys.h"

#include <map>
#include <string>

#include "platform/host/ascii.h"
#include "platform/keyboard/keyboard.h"
#include "window/key_translation.h"
#include "window/settings.h"

namespace quazmir {

namespace {

// The designed key each key given a button holds now, by SDL's key.
std::map<SDL_Keycode, std::string> heldThroughSettings;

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
  for (int joypad = 0; joypad < kJoypads; ++joypad) {
    for (int bit = 0; bit < kJoypadButtons; ++bit) {
      if (JoypadButtonKey(joypad + 1, bit) == held) return {joypad, bit};
    }
  }
  return {};
}

}  // namespace

bool PlayerKeyDown(const SDL_Keysym& key, bool repeat) {
  if (!ConsolePictureShown()) return false;
  const Button designed = DesignedButton(key);
  const Button given = GivenButton(key.sym);
  if (given.joypad >= 0) {
    // A key given its own designed button goes the designed way.
    if (designed.joypad == given.joypad && designed.bit == given.bit) return false;
    const std::string held = JoypadButtonKey(given.joypad + 1, given.bit);
    if (!repeat && !held.empty() && heldThroughSettings.count(key.sym) == 0) {
      HoldKey(held);
      PushKey(held);
      heldThroughSettings[key.sym] = held;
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
  ReleaseKey(held->second);
  heldThroughSettings.erase(held);
  return true;
}

char TextOfKey(SDL_Keycode key) {
  return key >= ' ' && key < 127 ? UpperAscii(static_cast<char>(key)) : 0;
}

void ResetPlayerKeys() { heldThroughSettings.clear(); }

}  // namespace quazmir
