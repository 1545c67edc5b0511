// Keys of the player's own on the console picture: a row per key, with
// joypad 1's A given to Z and its B to M (A's designed key).
#include "window/player_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/keyboard.h"
#include "support/platform/fixture.h"
#include "window/settings.h"

namespace quazmir {
namespace {

// The designed keys of joypad 1's A, B and Select.
std::string DesignedKey(int pad, int bit) {
  if (pad != 1) return {};
  switch (bit) {
    case 0:
      return "M";
    case 1:
      return "N";
    case 2:
      return "V";
    default:
      return {};
  }
}
JoypadButton DesignedButton(const std::string& key) {
  if (key == "M") return {1, 0};
  if (key == "N") return {1, 1};
  if (key == "V") return {1, 2};
  return {0, 0};
}

SDL_Keysym Key(SDL_Keycode sym) {
  SDL_Keysym key{};
  key.sym = sym;
  return key;
}

class PlayerKeysTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    ResetPlayerSettings();
    ResetPlayerKeys();
    SetJoypadKeyButton(DesignedButton);
    SetJoypadButtonKey(DesignedKey);
    SetConsolePictureShown(true);
    playerSettings.now.keys[0][0] = SDLK_z;
    playerSettings.now.keys[0][1] = SDLK_m;
  }
  void TearDown() override {
    ResetPlayerKeys();
    ResetPlayerSettings();
    QuazmirTest::TearDown();
  }
};

TEST_F(PlayerKeysTest, AKeyGivenAButtonHoldsItAndPressesItsDesignedKey) {
  const struct {
    const char* what;
    SDL_Keycode sym;
    bool taken;
    int held;             // joypad 1's buttons while it is down
    std::string pressed;  // put into the keyboard buffer
  } cases[] = {
      {"Z, given A", SDLK_z, true, 0x01, "M"},       {"M, given B", SDLK_m, true, 0x02, "N"},
      {"N, whose B went to M", SDLK_n, true, 0, ""}, {"V, still Select", SDLK_v, false, 0, ""},
      {"Q, no joypad key", SDLK_q, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlayerKeyDown(Key(c.sym), false), c.taken);
    EXPECT_EQ(HeldButtons(1), c.held);
    EXPECT_EQ(KeyBufferCount() > 0 ? ReadKey() : std::string(), c.pressed);
    // The keyboard's repeat presses nothing more.
    EXPECT_EQ(PlayerKeyDown(Key(c.sym), true), c.taken);
    EXPECT_EQ(KeyBufferCount(), 0);
    EXPECT_EQ(PlayerKeyUp(Key(c.sym)), c.held != 0);
    EXPECT_EQ(HeldButtons(1), 0);
  }
}

TEST_F(PlayerKeysTest, OffTheConsolePictureEveryKeyIsItsOwn) {
  SetConsolePictureShown(false);
  for (SDL_Keycode sym : {SDLK_z, SDLK_m, SDLK_n}) {
    EXPECT_FALSE(PlayerKeyDown(Key(sym), false)) << sym;
    EXPECT_FALSE(PlayerKeyUp(Key(sym))) << sym;
  }
  // A key held through the settings is let go of wherever it comes up.
  SetConsolePictureShown(true);
  ASSERT_TRUE(PlayerKeyDown(Key(SDLK_z), false));
  SetConsolePictureShown(false);
  EXPECT_TRUE(PlayerKeyUp(Key(SDLK_z)));
  SetConsolePictureShown(true);
  EXPECT_EQ(HeldButtons(1), 0);
}

// The text that follows a key taken here is dropped by this character: a
// keypad digit, given a button, must not type a designed joypad key too.
TEST(TextOfKey, IsTheCharacterTheKeyTypes) {
  const struct {
    SDL_Keycode key;
    char text;
  } cases[] = {
      {SDLK_z, 'Z'},       {SDLK_MINUS, '-'}, {SDLK_KP_1, '1'},   {SDLK_KP_0, '0'},
      {SDLK_KP_PLUS, '+'}, {SDLK_LSHIFT, 0},  {SDLK_KP_ENTER, 0}, {SDLK_UP, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOfKey(c.key), c.text) << SDL_GetKeyName(c.key);
}

}  // namespace
}  // namespace quazmir
