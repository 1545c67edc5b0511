// The keyboard buffer of the machine's firmware: 15 keys in the order they
// were pressed, each one character or a zero and a scan code.
#include "platform/host.h"
#include "platform/keyboard.h"

namespace quazmir {

namespace {

struct KeyboardState {
  std::string keys[kKeyBufferSize];
  int first;  // index of the oldest key
  int count;
};
KeyboardState keyboard;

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
  for (;;) {
    CurrentHost().PollKeyboard(true);
    if (keyboard.count > 0) return TakeKey();
  }
}

bool PushKey(const std::string& key) {
  if (key.empty() || keyboard.count == kKeyBufferSize) return false;
  keyboard.keys[(keyboard.first + keyboard.count) % kKeyBufferSize] = key;
  ++keyboard.count;
  return true;
}

std::string ExtendedKey(uint8_t scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

int KeyBufferCount() { return keyboard.count; }

void ResetKeyboard() {
  for (std::string& key : keyboard.keys) key.clear();
  keyboard.first = 0;
  keyboard.count = 0;
}

}  // namespace quazmir
