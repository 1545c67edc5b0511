#include "program/joypad_keys.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/keyboard/keyboard.h"

namespace quazmir {
namespace {

// The key of every button of both pads, as the gamepads ask for it, and
// back through the table to the same pad and button.
TEST(JoypadKeysTest, EveryButtonOfBothPadsHasOneKeyThatLeadsBackToIt) {
  const struct {
    int pad;
    int bit;
    std::string key;
  } cases[] = {
      {1, 0, "M"},
      {1, 1, "N"},
      {1, 2, "V"},
      {1, 3, "B"},
      {1, 4, ExtendedKey(kScanUp)},
      {1, 5, ExtendedKey(kScanDown)},
      {1, 6, ExtendedKey(kScanLeft)},
      {1, 7, ExtendedKey(kScanRight)},
      {2, 0, "4"},
      {2, 1, "3"},
      {2, 2, "1"},
      {2, 3, "2"},
      {2, 4, "W"},
      {2, 5, "S"},
      {2, 6, "A"},
      {2, 7, "D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyOfJoypadButton(c.pad, c.bit), c.key) << "pad " << c.pad << " bit " << c.bit;
    const JoypadKey* row = FindJoypadKey(c.key);
    ASSERT_NE(row, nullptr) << "pad " << c.pad << " bit " << c.bit;
    EXPECT_EQ(row->pad, c.pad);
    EXPECT_EQ(row->button, 1 << c.bit);
  }
}

TEST(JoypadKeysTest, NoKeyForAPadOrButtonThatIsNotThere) {
  EXPECT_EQ(KeyOfJoypadButton(3, 0), "");
  EXPECT_EQ(KeyOfJoypadButton(0, 0), "");
  EXPECT_EQ(KeyOfJoypadButton(1, 8), "");
  EXPECT_EQ(FindJoypadKey("m"), nullptr) << "the table holds the upper-cased key";
  EXPECT_TRUE(PressesJoypadButton("m")) << "the test takes any letter case";
  EXPECT_FALSE(PressesJoypadButton("Q"));
}

// Each way into the table counts, so that a test of held keys sees any
// lookup made while they are held.
TEST(JoypadKeysTest, EveryLookupByKeyOrByButtonIsCounted) {
  const int64_t before = JoypadKeyLookups();
  FindJoypadKey("M");
  KeyOfJoypadButton(1, 0);
  ButtonOfJoypadKey("m");
  EXPECT_EQ(JoypadKeyLookups(), before + 3);
}

}  // namespace
}  // namespace quazmir
