// The gamepads through SDL's virtual joysticks, which SDL treats like pads
// plugged in: every control of both pads holding its key from the key table
// installed in the keyboard's hooks (here a copy of the program's), the left
// stick, plugging out and in, and the console picture as the only screen the
// pads reach.
#include "window/gamepad_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/keyboard.h"
#include "support/platform/fixture.h"
#include "window/settings.h"

namespace quazmir {
namespace {

// The joypad keys of the program, as its main sequence installs them: pad,
// button bit (A 0, B 1, Select 2, Start 3, Up 4, Down 5, Left 6, Right 7)
// and the key that holds it.
struct PadKey {
  int pad;
  int bit;
  std::string key;
};
const std::vector<PadKey>& PadKeys() {
  static const std::vector<PadKey> keys = {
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
  return keys;
}
std::string KeyOfPadButton(int pad, int bit) {
  for (const PadKey& key : PadKeys()) {
    if (key.pad == pad && key.bit == bit) return key.key;
  }
  return {};
}
JoypadButton PadButtonOfKey(const std::string& typed) {
  for (const PadKey& key : PadKeys()) {
    if (key.key == typed) return {key.pad, key.bit};
  }
  return {0, 0};
}

class GamepadTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    ResetPlayerSettings();
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenGamepads()) << SDL_GetError();
    SetJoypadKeyButton(PadButtonOfKey);
    SetJoypadButtonKey(KeyOfPadButton);
    SetConsolePictureShown(true);
  }
  void TearDown() override {
    for (SDL_Joystick* joystick : joysticks_) SDL_JoystickClose(joystick);
    CloseGamepads();
    ResetPlayerSettings();
    QuazmirTest::TearDown();
  }

  // Plugs in a pad with every button and axis of a game controller; returns
  // its joystick, nullptr on failure.
  SDL_Joystick* PlugIn() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return nullptr;
    EXPECT_TRUE(SDL_IsGameController(index)) << "the virtual pad is no game controller";
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick != nullptr) joysticks_.push_back(joystick);
    Pump();
    return joystick;
  }
  // The window's thread's part, then the program's.
  static void Pump() {
    SDL_Event event;
    std::vector<PadChange> changes;
    while (SDL_PollEvent(&event)) HandleGamepadEvent(event, changes);
    for (const PadChange& change : changes) ApplyPadChange(change);
  }
  static void Press(SDL_Joystick* joystick, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    Pump();
  }
  static void Tilt(SDL_Joystick* joystick, SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    Pump();
  }

  std::vector<SDL_Joystick*> joysticks_;
};

using Keys = std::vector<std::string>;
// The keys of the buttons held down, in the table's order.
Keys Down() {
  Keys down;
  for (const PadKey& key : PadKeys()) {
    if ((HeldButtons(key.pad) >> key.bit & 1) != 0) down.push_back(key.key);
  }
  return down;
}
Keys Only(const std::string& key) { return key.empty() ? Keys{} : Keys{key}; }

const std::string kUp = ExtendedKey(kScanUp);
const std::string kDown = ExtendedKey(kScanDown);
const std::string kLeft = ExtendedKey(kScanLeft);
const std::string kRight = ExtendedKey(kScanRight);

TEST_F(GamepadTest, EachControlOfBothPadsHoldsItsJoypadKey) {
  const struct {
    SDL_GameControllerButton button;
    std::string first;   // the joypad 1 key
    std::string second;  // the joypad 2 key
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp, "W"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown, "S"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft, "A"},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight, "D"},
      {SDL_CONTROLLER_BUTTON_B, "M", "4"},      // east: the console's A
      {SDL_CONTROLLER_BUTTON_A, "N", "3"},      // south: the console's B
      {SDL_CONTROLLER_BUTTON_START, "B", "2"},  // Start
      {SDL_CONTROLLER_BUTTON_BACK, "V", "1"},   // Select
      {SDL_CONTROLLER_BUTTON_X, "", ""},
      {SDL_CONTROLLER_BUTTON_GUIDE, "", ""},
  };
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(GamepadsInUse(), 2);
  for (const auto& c : cases) {
    const int button = c.button;
    Press(first, c.button, true);
    // Pressed once, and held.
    EXPECT_EQ(ReadKey(), c.first) << "first pad, button " << button;
    EXPECT_EQ(KeyBufferCount(), 0);
    EXPECT_EQ(Down(), Only(c.first)) << "first pad, button " << button;
    Press(first, c.button, false);
    EXPECT_EQ(Down(), Keys{}) << "first pad, button " << button << " let go";
    Press(second, c.button, true);
    EXPECT_EQ(ReadKey(), c.second) << "second pad, button " << button;
    EXPECT_EQ(Down(), Only(c.second)) << "second pad, button " << button;
    Press(second, c.button, false);
    EXPECT_EQ(Down(), Keys{}) << "second pad, button " << button << " let go";
  }
  EXPECT_EQ(HeldButtons(1) | HeldButtons(2), 0);
}

TEST_F(GamepadTest, TheLeftStickPastHalfWayHoldsADirection) {
  SDL_Joystick* pad = PlugIn();
  ASSERT_NE(pad, nullptr);
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  EXPECT_EQ(Down(), Keys{}) << "a little tilt holds nothing";
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(Down(), Keys{kLeft});
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTX, -12000);
  EXPECT_EQ(Down(), Keys{kLeft}) << "coming back a little still holds it";
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Down(), Keys{});
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  EXPECT_EQ(Down(), Keys{kDown});
  // The D-pad and the stick on the same direction: down until both let go.
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(Down(), Keys{kDown});
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  EXPECT_EQ(Down(), Keys{});
  Tilt(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  EXPECT_EQ(Down(), Keys{kUp});
  // The stick and a face button hold together.
  Press(pad, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Down(), (Keys{"M", kUp}));
}

TEST_F(GamepadTest, PadsReachOnlyTheConsolePicture) {
  SDL_Joystick* pad = PlugIn();
  ASSERT_NE(pad, nullptr);
  SetConsolePictureShown(false);
  Press(pad, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(KeyBufferCount(), 0) << "the press reached the text screen";
  EXPECT_EQ(Down(), Keys{});
  SetConsolePictureShown(true);
  EXPECT_EQ(Down(), Keys{"M"});
}

TEST_F(GamepadTest, APadPluggedOutLetsGoAndTheNextOneTakesItsPlace) {
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Press(first, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Down(), Keys{"M"});
  const int index = 0;  // the first pad attached
  SDL_JoystickClose(first);
  joysticks_.erase(joysticks_.begin());
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  Pump();
  EXPECT_EQ(GamepadsInUse(), 1);
  EXPECT_EQ(Down(), Keys{}) << "the key stays held after its pad went";
  // The second pad keeps the joypad 2 keys; a new pad is the first one.
  Press(second, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Down(), Keys{"4"});
  Press(second, SDL_CONTROLLER_BUTTON_B, false);
  SDL_Joystick* third = PlugIn();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(GamepadsInUse(), 2);
  Press(third, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Down(), Keys{"M"});
}

// The frame step holds the buttons of every key down (its own test shows
// that); here both controls of both pads are down together on every read.
TEST_F(GamepadTest, TwoButtonsOnEachPadAreAllDownOnEveryRead) {
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (SDL_Joystick* pad : {first, second}) {
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Press(pad, SDL_CONTROLLER_BUTTON_B, true);  // the console's A
  }
  // A frame reads one key: the first four reads take the presses, one each.
  const Keys presses = {kRight, "M", "D", "4"};
  for (int frame = 0; frame < 6; ++frame) {
    EXPECT_EQ(ReadKey(), frame < 4 ? presses[frame] : "") << "frame " << frame;
    EXPECT_EQ(Down(), (Keys{"M", kRight, "4", "D"})) << "frame " << frame;
  }
  Press(first, SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(Down(), (Keys{kRight, "4", "D"}));
}

// The settings' buttons: gamepad1.a = x gives the first pad's X the
// console's A, and its east button, A by design, stands for nothing; the
// second pad keeps the designed layout.
TEST_F(GamepadTest, TheSettingsGiveAButtonOfItsOwn) {
  playerSettings.now.padButtons[0][0] = SDL_CONTROLLER_BUTTON_X;
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  ASSERT_NE(second, nullptr);
  const struct {
    SDL_Joystick* pad;
    SDL_GameControllerButton button;
    std::string key;
  } cases[] = {
      {first, SDL_CONTROLLER_BUTTON_X, "M"}, {first, SDL_CONTROLLER_BUTTON_B, ""},
      {first, SDL_CONTROLLER_BUTTON_A, "N"}, {second, SDL_CONTROLLER_BUTTON_B, "4"},
      {second, SDL_CONTROLLER_BUTTON_X, ""},
  };
  for (const auto& c : cases) {
    const int button = c.button;
    Press(c.pad, c.button, true);
    EXPECT_EQ(Down(), Only(c.key)) << "button " << button;
    Press(c.pad, c.button, false);
    EXPECT_EQ(Down(), Keys{}) << "button " << button << " let go";
  }
}

}  // namespace
}  // namespace quazmir
