/*
 * Translates between key texts and joypad buttons by searching one constant table, in either
 * direction. FindJoypadKey compares the text exactly and so needs it upper-cased, which
 * PressesJoypadButton and ButtonOfJoypadKey do before calling it. Searches by key and by button
 * add to one shared count, misses included, which the program-wide reset sets back to zero.
 */
#include "program/joypad_keys.h"

#include "machine/bus/address_space.h"
#include "platform/host/ascii.h"
#include "platform/keyboard/keyboard.h"
#include "program/program_state.h"

namespace quazmir {

namespace {

// Joypad 2 follows the controls screen: W up, A left, S down, D right.
constexpr JoypadKey kJoypadKeys[] = {
    {true, static_cast<char>(kScanUp), 1, 0x10},     // Up
    {true, static_cast<char>(kScanLeft), 1, 0x40},   // Left
    {true, static_cast<char>(kScanRight), 1, 0x80},  // Right
    {true, static_cast<char>(kScanDown), 1, 0x20},   // Down
    {false, 'V', 1, 0x04},                           // Select
    {false, 'B', 1, 0x08},                           // Start
    {false, 'N', 1, 0x02},                           // B
    {false, 'M', 1, 0x01},                           // A
    {false, 'W', 2, 0x10},                           // Up
    {false, 'A', 2, 0x40},                           // Left
    {false, 'S', 2, 0x20},                           // Down
    {false, 'D', 2, 0x80},                           // Right
    {false, '1', 2, 0x04},                           // Select
    {false, '2', 2, 0x08},                           // Start
    {false, '3', 2, 0x02},                           // B
    {false, '4', 2, 0x01},                           // A
};

int64_t lookups = 0;
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetJoypadKeyLookups);

}  // namespace

// The size is tested first, so an empty key matches nothing and key[1] is read only from a
// two-character text.
bool KeyMatches(const std::string& key, bool extended, char code) {
  return extended ? key.size() == 2 && key[0] == '\0' && key[1] == code
                  : key.size() == 1 && key[0] == code;
}

const JoypadKey* FindJoypadKey(const std::string& key) {
  ++lookups;
  for (const JoypadKey& joypadKey : kJoypadKeys) {
    if (KeyMatches(key, joypadKey.extended, joypadKey.code)) return &joypadKey;
  }
  return nullptr;
}

std::string KeyOfJoypadButton(int pad, int bit) {
  ++lookups;
  for (const JoypadKey& joypadKey : kJoypadKeys) {
    // Pad 2 with bit 6 makes 0x40, the row of 'A'; pad 1 with the same bit gives a zero character
    // and kScanLeft.
    if (joypadKey.pad != pad || joypadKey.button != 1 << bit) continue;
    return joypadKey.extended ? ExtendedKey(static_cast<uint8_t>(joypadKey.code))
                              : std::string(1, joypadKey.code);
  }
  return {};
}

// The result is a reference, so assigning to it changes controllers itself. Any pad but 1 gives
// buttons2.
int16_t& JoypadButtons(const JoypadKey& key) {
  return key.pad == 1 ? controllers.buttons1 : controllers.buttons2;
}

bool PressesJoypadButton(const std::string& key) {
  return FindJoypadKey(UpperAscii(key)) != nullptr;
}

JoypadButton ButtonOfJoypadKey(const std::string& key) {
  const JoypadKey* joypadKey = FindJoypadKey(UpperAscii(key));
  if (joypadKey == nullptr) return {0, 0};
  // Counts the shifts that bring the row's single bit down to 1: 0x40 takes six. A row needs a
  // nonzero button, since 0 never becomes 1.
  int bit = 0;
  while ((joypadKey->button >> bit) != 1) ++bit;
  return {joypadKey->pad, bit};
}

int64_t JoypadKeyLookups() { return lookups; }

void ResetJoypadKeyLookups() { lookups = 0; }

}  // namespace quazmir
