// The keyboard buffer of the machine's firmware: 15 keys in the order they
// were pressed, each one character or a zero and a scan code.
#include <algorithm>
#include <vector>

#include "platform/host/host.h"
#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

// The keys form a ring, so taking one moves nothing: with first 13 and count 4 they sit in slots
// 13, 14, 0 and 1, and the next goes into (13 + 4) % 15 = 2.
struct KeyboardState {
  std::string keys[kKeyBufferSize];
  int first;  // index of the oldest key
  int count;
};
KeyboardState keyboard;

struct HeldKey {
  std::string key;
  int holders;  // the sources that hold it down
};

struct HeldKeys {
  std::vector<HeldKey> keys;  // in the order they went down
  KeyTest isJoypadKey;
  ButtonKey keyOfButton;
  bool consolePictureShown;
};
HeldKeys held;

// The caller must have checked that count is above zero; on an empty ring this would drive count
// to -1. The slot is cleared because a moved-from string's content is unspecified.
std::string TakeKey() {
  std::string key = std::move(keyboard.keys[keyboard.first]);
  keyboard.keys[keyboard.first].clear();
  keyboard.first = (keyboard.first + 1) % kKeyBufferSize;
  --keyboard.count;
  return key;
}

}  // namespace

std::string ReadKey() {
  CurrentHost().PollKeyboard(false);
  if (keyboard.count == 0) return {};
  return TakeKey();
}

void WaitForKey() { WaitKeyText(); }

std::string WaitKeyText() {
  // The loop polls again whenever a poll returns with the buffer still empty, so the result is
  // never "".
  for (;;) {
    CurrentHost().PollKeyboard(true);
    if (keyboard.count > 0) return TakeKey();
  }
}

bool PushKey(const std::string& key) {
  // An empty key is refused because ReadKey returns "" to say that no key waits. When full, the
  // new key is lost and the older ones stay.
  if (key.empty() || keyboard.count == kKeyBufferSize) return false;
  keyboard.keys[(keyboard.first + keyboard.count) % kKeyBufferSize] = key;
  ++keyboard.count;
  return true;
}

std::string ExtendedKey(uint8_t scanCode) {
  // The zero needs the count-and-character constructor: a string made from the literal "\0" would
  // end at the zero and be empty.
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

int KeyBufferCount() { return keyboard.count; }

void ResetKeyboard() {
  for (std::string& key : keyboard.keys) key.clear();
  keyboard.first = 0;
  keyboard.count = 0;
  // This also drops the joypad test, the button function and the picture flag, so they must be set
  // again after a reset.
  held = HeldKeys{};
}

void SetJoypadKeyTest(KeyTest isJoypadKey) { held.isJoypadKey = isJoypadKey; }

bool IsJoypadKey(const std::string& key) {
  return held.isJoypadKey != nullptr && held.isJoypadKey(key);
}

std::vector<std::string> HeldJoypadKeys() {
  std::vector<std::string> joypadKeys;
  if (!ConsolePictureShown()) return joypadKeys;
  for (const HeldKey& entry : held.keys) {
    if (IsJoypadKey(entry.key)) joypadKeys.push_back(entry.key);
  }
  return joypadKeys;
}

void SetJoypadButtonKey(ButtonKey keyOf) { held.keyOfButton = keyOf; }

std::string JoypadButtonKey(int pad, int bit) {
  return held.keyOfButton != nullptr ? held.keyOfButton(pad, bit) : std::string();
}

void SetConsolePictureShown(bool shown) { held.consolePictureShown = shown; }

bool ConsolePictureShown() { return held.consolePictureShown; }

void HoldKey(const std::string& key) {
  if (key.empty()) return;
  const auto found = std::find_if(held.keys.begin(), held.keys.end(),
                                  [&key](const HeldKey& entry) { return entry.key == key; });
  if (found != held.keys.end()) {
    ++found->holders;
  } else {
    held.keys.push_back(HeldKey{key, 1});
  }
}

bool ReleaseKey(const std::string& key) {
  const auto found = std::find_if(held.keys.begin(), held.keys.end(),
                                  [&key](const HeldKey& entry) { return entry.key == key; });
  if (found == held.keys.end()) return false;
  // With two holders the first release only lowers the count to 1; the second removes the entry,
  // and the rest keep their order.
  if (--found->holders == 0) held.keys.erase(found);
  return true;
}

int HeldKeyCount() { return static_cast<int>(held.keys.size()); }

}  // namespace quazmir
