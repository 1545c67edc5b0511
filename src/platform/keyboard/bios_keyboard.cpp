// The keyboard buffer of the machine's firmware: 15 keys in the order they
// were pressed, each one character or a zero and a scan code.
#include <algorithm>
#include <vector>

#include "platform/host/host.h"
#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

// A ring: the waiting keys fill count slots from first on, wrapping past the end. With first 13
// and count 4 they are in slots 13, 14, 0 and 1.
struct KeyboardState {
  std::string keys[kKeyBufferSize];
  int first;  // index of the oldest key
  int count;
};
KeyboardState keyboard;

constexpr int kPads = 2;
constexpr int kButtons = 8;

struct HeldKey {
  std::string key;
  int holders;          // the sources that hold it down
  // ReleaseKey uses this stored button, so a mapping changed while the key is down cannot leave
  // the old button held.
  JoypadButton button;  // looked up as it went down
};

struct HeldKeys {
  std::vector<HeldKey> keys;           // held by name, in the order they went down
  int buttonHolders[kPads][kButtons];  // the sources holding each button down
  KeyButton buttonOf;
  ButtonKey keyOfButton;
  bool consolePictureShown;
};
HeldKeys held;

// Guards the indexing of buttonHolders; pad 0, which stands for no button, fails here.
bool IsButton(JoypadButton button) {
  return button.pad >= 1 && button.pad <= kPads && button.bit >= 0 && button.bit < kButtons;
}

std::string TakeKey() {
  std::string key = std::move(keyboard.keys[keyboard.first]);
  // A moved-from string has unspecified contents, so the slot is emptied explicitly.
  keyboard.keys[keyboard.first].clear();
  keyboard.first = (keyboard.first + 1) % kKeyBufferSize;
  --keyboard.count;
  return key;
}

}  // namespace

std::string ReadKey() {
  // The host may push keys during the poll, so the count is looked at only afterwards.
  CurrentHost().PollKeyboard(false);
  if (keyboard.count == 0) return {};
  return TakeKey();
}

void WaitForKey() { WaitKeyText(); }

std::string WaitKeyText() {
  // Ends only with a key, or by an exception from the host's poll, such as ProgramEnd.
  for (;;) {
    CurrentHost().PollKeyboard(true);
    if (keyboard.count > 0) return TakeKey();
  }
}

bool PushKey(const std::string& key) {
  // An empty key is refused because ReadKey returns "" to say that none waits.
  if (key.empty() || keyboard.count == kKeyBufferSize) return false;
  keyboard.keys[(keyboard.first + keyboard.count) % kKeyBufferSize] = key;
  ++keyboard.count;
  return true;
}

std::string ExtendedKey(uint8_t scanCode) {
  // Built by count, since a "\0" literal converted to a string would come out empty.
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

int KeyBufferCount() { return keyboard.count; }

void ResetKeyboard() {
  for (std::string& key : keyboard.keys) key.clear();
  keyboard.first = 0;
  keyboard.count = 0;
  // This also forgets both mapping functions and the console picture flag, so they must be set
  // again after a reset.
  held = HeldKeys{};
}

void SetJoypadKeyButton(KeyButton buttonOf) { held.buttonOf = buttonOf; }

JoypadButton JoypadButtonOfKey(const std::string& key) {
  return held.buttonOf != nullptr ? held.buttonOf(key) : JoypadButton{0, 0};
}

bool IsJoypadKey(const std::string& key) { return IsButton(JoypadButtonOfKey(key)); }

void HoldButton(JoypadButton button) {
  // A key without a button arrives here as pad 0 and is ignored, so HoldKey need not check.
  if (IsButton(button)) ++held.buttonHolders[button.pad - 1][button.bit];
}

bool ReleaseButton(JoypadButton button) {
  if (!IsButton(button) || held.buttonHolders[button.pad - 1][button.bit] == 0) return false;
  --held.buttonHolders[button.pad - 1][button.bit];
  return true;
}

uint8_t HeldButtons(int pad) {
  // Only the report is blank while another screen shows; the holder counts stay, so a button still
  // down counts again when the picture returns.
  if (!ConsolePictureShown() || pad < 1 || pad > kPads) return 0;
  uint8_t buttons = 0;
  for (int bit = 0; bit < kButtons; ++bit) {
    // Bits 0 and 7 held give 1 | 128 = 129.
    if (held.buttonHolders[pad - 1][bit] > 0) buttons = static_cast<uint8_t>(buttons | 1 << bit);
  }
  return buttons;
}

void SetJoypadButtonKey(ButtonKey keyOf) { held.keyOfButton = keyOf; }

std::string JoypadButtonKey(int pad, int bit) {
  return held.keyOfButton != nullptr ? held.keyOfButton(pad, bit) : std::string();
}

bool PressButton(JoypadButton button) {
  const std::string key = IsButton(button) ? JoypadButtonKey(button.pad, button.bit) : "";
  if (key.empty()) return false;
  HoldButton(button);
  // With a full buffer the key is lost, but the button stays held and the result is still true.
  if (ConsolePictureShown()) PushKey(key);
  return true;
}

void SetConsolePictureShown(bool shown) { held.consolePictureShown = shown; }

bool ConsolePictureShown() { return held.consolePictureShown; }

void HoldKey(const std::string& key) {
  if (key.empty()) return;
  const auto found = std::find_if(held.keys.begin(), held.keys.end(),
                                  [&key](const HeldKey& entry) { return entry.key == key; });
  // A further holder only raises the key's count; the button was held once, at the first press,
  // and is let go once, with the last holder.
  if (found != held.keys.end()) {
    ++found->holders;
    return;
  }
  const JoypadButton button = JoypadButtonOfKey(key);
  held.keys.push_back(HeldKey{key, 1, button});
  HoldButton(button);
}

bool ReleaseKey(const std::string& key) {
  const auto found = std::find_if(held.keys.begin(), held.keys.end(),
                                  [&key](const HeldKey& entry) { return entry.key == key; });
  if (found == held.keys.end()) return false;
  if (--found->holders == 0) {
    // Must come before the erase, which invalidates found.
    ReleaseButton(found->button);
    held.keys.erase(found);
  }
  return true;
}

int HeldKeyCount() { return static_cast<int>(held.keys.size()); }

}  // namespace quazmir
