#include "program/run/frame_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/renderer.h"
#include "platform/files/dos_files.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/joypad_keys.h"
#include "program/program_hooks.h"
#include "program/program_state.h"
#include "support/machine/video_fixture.h"
#include "support/platform/scripted_host.h"
#include "support/toolkit/font_one.h"
#include "toolkit/fonts.h"

namespace quazmir::test {
namespace {

constexpr uint8_t kRateColour = 69;
constexpr uint8_t kShadowColour = 70;
constexpr uint8_t kWarningColour = 66;

class FrameStepTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    EnterConsoleScreen();
    SetConsolePictureShown(true);
    for (int s = 0; s < 64; ++s) PokeSprite(s, 0xF0, 0, 0, 0);
  }
  void TearDown() override {
    SetHost(nullptr);
    VideoTest::TearDown();
  }
  void UseClock(double frameStart, double now) {
    SetHost(&host_);
    cpu.frameStartTime = frameStart;
    host_.clock = now;
    host_.waitsMoveTheClock = true;
  }
  // How many pixels of the colour the shown page holds in rows from..to.
  static int CountShown(uint8_t colour, int fromRow, int toRow) {
    int count = 0;
    for (int y = fromRow; y <= toRow; ++y) {
      for (int x = 0; x < 320; ++x) count += ShownPixel(x, y) == colour;
    }
    return count;
  }
  test::ScriptedHost host_;
};

struct KeyCase {
  std::string key;
  int16_t buttons1;
  int16_t buttons2;
};

// "KeyV" for a letter, "Key00x48" for an extended key: the bytes that are
// not letters or digits in hex.
std::string KeyCaseName(const std::string& key) {
  if (key.empty()) return "NoKey";
  std::string name = "Key";
  for (char c : key) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      name += 'x';
      name += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
      name += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
  }
  return name;
}

class KeyTableTest : public FrameStepTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, OneKeyPressesItsButtonForOneFrame) {
  controllers.buttons1 = 0xFF;  // whatever was held last frame is released
  controllers.buttons2 = 0xFF;
  if (!GetParam().key.empty()) {
    ASSERT_TRUE(PushKey(GetParam().key));
  }
  FrameStep();
  EXPECT_EQ(controllers.buttons1, GetParam().buttons1);
  EXPECT_EQ(controllers.buttons2, GetParam().buttons2);
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0);
  EXPECT_EQ(controllers.buttons2, 0);
  // The keys that a held key repeats are exactly those of the joypads.
  EXPECT_EQ(PressesJoypadButton(GetParam().key),
            GetParam().buttons1 != 0 || GetParam().buttons2 != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{ExtendedKey(72), 0x10, 0}, KeyCase{ExtendedKey(75), 0x40, 0},
                      KeyCase{ExtendedKey(77), 0x80, 0}, KeyCase{ExtendedKey(80), 0x20, 0},
                      // Upper-casing turns these scan codes into the cursor keys.
                      KeyCase{ExtendedKey(104), 0x10, 0}, KeyCase{ExtendedKey(107), 0x40, 0},
                      KeyCase{ExtendedKey(109), 0x80, 0}, KeyCase{ExtendedKey(112), 0x20, 0},
                      KeyCase{"V", 0x04, 0}, KeyCase{"v", 0x04, 0}, KeyCase{"B", 0x08, 0},
                      KeyCase{"n", 0x02, 0}, KeyCase{"M", 0x01, 0}, KeyCase{"W", 0, 0x10},
                      KeyCase{"a", 0, 0x40},
                      KeyCase{"S", 0, 0x20},  // down, as the controls screen shows
                      KeyCase{"d", 0, 0x80},  // right
                      KeyCase{"1", 0, 0x04}, KeyCase{"2", 0, 0x08}, KeyCase{"3", 0, 0x02},
                      KeyCase{"4", 0, 0x01}, KeyCase{"X", 0, 0}, KeyCase{ExtendedKey(61), 0, 0},
                      KeyCase{std::string(1, '\0'), 0, 0}, KeyCase{"", 0, 0}),
    [](const auto& testInfo) { return KeyCaseName(testInfo.param.key); });

TEST_F(FrameStepTest, KeysTypedTogetherActInLaterFrames) {
  PushKey("V");
  PushKey("4");
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x04);
  EXPECT_EQ(controllers.buttons2, 0);
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0);
  EXPECT_EQ(controllers.buttons2, 0x01);
}

TEST_F(FrameStepTest, HeldJoypadKeysHoldTheirButtonsTogetherOnEveryFrame) {
  InstallProgramHooks();
  HoldKey(ExtendedKey(kScanRight));
  HoldKey("\x1b");  // Esc, F1 and F2 held do nothing by themselves
  HoldKey(ExtendedKey(kScanF1));
  HoldKey(ExtendedKey(kScanF1 + 1));
  HoldKey("M");
  HoldKey("D");  // joypad 2: Right and A
  HoldKey("4");
  const int16_t showing = showFrameRate;
  for (int frame = 0; frame < 3; ++frame) {
    FrameStep();
    EXPECT_EQ(controllers.buttons1, 0x81) << "frame " << frame;
    EXPECT_EQ(controllers.buttons2, 0x81) << "frame " << frame;
  }
  EXPECT_EQ(debuggerMode, DebuggerMode::ConsolePicture);
  EXPECT_EQ(showFrameRate, showing);
  // A key pressed adds its button for one frame.
  PushKey("v");
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x85);
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x81);
  ReleaseKey(ExtendedKey(kScanRight));
  ReleaseKey("4");
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x01);
  EXPECT_EQ(controllers.buttons2, 0x80);
}

// The press, as a front end makes it: the key into the buffer and its
// button held. The table is looked up for the press, and never again while
// the key is held.
TEST_F(FrameStepTest, AJoypadKeyHeldForTenFramesIsLookedUpOnlyAsItGoesDown) {
  InstallProgramHooks();
  PushKey("m");
  HoldKey("M");
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x01);
  const int64_t lookups = JoypadKeyLookups();
  for (int frame = 1; frame < 10; ++frame) {
    FrameStep();
    EXPECT_EQ(controllers.buttons1, 0x01) << "frame " << frame;
  }
  EXPECT_EQ(JoypadKeyLookups(), lookups) << "looked up while it was held";
}

TEST_F(FrameStepTest, F1LeavesTheHeldButtonsOutOfTheDebugger) {
  InstallProgramHooks();
  // The debugger screen's pictures are not on this drive C: their failure
  // goes nowhere instead of ending the program.
  InstallErrorHandler(nullptr);
  HoldKey("M");
  PushKey(ExtendedKey(kScanF1));
  PushKey(ExtendedKey(kScanF1));  // the debugger's first key: back again
  EXPECT_TRUE(ReadJoypadKeys());
  EXPECT_EQ(controllers.buttons1, 0);
}

TEST_F(FrameStepTest, FrameStepDrawsAndFlipsOnePage) {
  int64_t flips = PageFlipCount();
  ppu.mask = 0x80;
  FrameStep();
  EXPECT_EQ(PageFlipCount(), flips + 1);
  EXPECT_EQ(backPage, -1);
  EXPECT_EQ(ShownPixel(0, 0), 68);
}

TEST_F(FrameStepTest, F2ShowsTheRateOnTheFrameItIsReadAndHidesItOnTheNext) {
  LoadFontOne();
  PushKey(ExtendedKey(60));
  FrameStep();
  EXPECT_EQ(showFrameRate, -1);
  EXPECT_GT(CountShown(kRateColour, 224, 239), 100);
  EXPECT_GT(CountShown(kShadowColour, 223, 239), 20);
  FrameStep();
  EXPECT_GT(CountShown(kRateColour, 224, 239), 100);
  PushKey(ExtendedKey(60));
  FrameStep();
  EXPECT_EQ(showFrameRate, 0);
  EXPECT_EQ(CountShown(kRateColour, 0, 239), 0);
  EXPECT_EQ(CountShown(kShadowColour, 0, 239), 0);
}

TEST_F(FrameStepTest, NoDecimalWarningWithoutTheRate) {
  LoadFontOne();
  cpu.p = 0x08;
  FrameStep();
  EXPECT_EQ(CountShown(kWarningColour, 0, 239), 0);
  showFrameRate = -1;
  FrameStep();
  EXPECT_GT(CountShown(kWarningColour, 208, 223), 100);
}

TEST_F(FrameStepTest, EscapeEndsTheProgram) {
  PushKey(std::string(1, 27));
  PushKey("X");  // for the wait before the end
  EXPECT_THROW(FrameStep(), ProgramEnd);
}

TEST_F(FrameStepTest, F1SwitchesToTheDebuggerWithoutDrawingThisFrame) {
  int64_t flips = PageFlipCount();
  int16_t page = backPage;
  PushKey(ExtendedKey(59));
  PushKey(ExtendedKey(60));  // the debugger's run to the frame end
  FrameStep();
  EXPECT_EQ(debuggerMode, DebuggerMode::RunToFrameEnd);
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Vga640x480);
  EXPECT_EQ(PageFlipCount(), flips);
  EXPECT_EQ(backPage, page);
}

// Leaving the debugger with its first key still ends this frame step: the
// console pages stay black until the next frame end draws one.
TEST_F(FrameStepTest, F1InAndOutOfTheDebuggerStillDrawsNothingThisFrame) {
  UseClock(1000, 1000);
  ppu.mask = 0x80;  // a blue fill, were the page drawn
  int16_t page = backPage;
  PushKey(ExtendedKey(59));
  PushKey(ExtendedKey(59));  // the debugger's first key: back to the console
  FrameStep();
  EXPECT_EQ(debuggerMode, DebuggerMode::ConsolePicture);
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Mode13h);
  EXPECT_EQ(backPage, page);
  EXPECT_EQ(ShownPixel(0, 0), 0);
  EXPECT_EQ(DrawnPixel(0, 0), 0);
  EXPECT_TRUE(host_.waits.empty());
}

TEST_F(FrameStepTest, OnTheDebuggerScreenOnlyThePreviewIsDrawn) {
  UseClock(1000, 1000);
  debuggerMode = DebuggerMode::Stepping;
  SetVideoMode(VideoMode::Vga640x480);
  controllers.buttons1 = 0x05;
  PushKey("N");
  int64_t flips = PageFlipCount();
  FrameStep();
  EXPECT_EQ(controllers.buttons1, 0x05);
  EXPECT_EQ(KeyBufferCount(), 1);  // the key is left to the debugger
  EXPECT_EQ(PageFlipCount(), flips);
  EXPECT_EQ(GetPixel(6, 24), 0);     // the preview's box
  EXPECT_TRUE(host_.waits.empty());  // and no pacing
}

TEST_F(FrameStepTest, FramesArePacedToSixtyASecondWhetherOrNotTheRateIsShown) {
  for (int16_t shown : {int16_t{0}, int16_t{-1}}) {
    showFrameRate = shown;
    UseClock(1000, 1000.004);
    host_.waits.clear();
    ResetFrameStep();  // a schedule of its own for each run
    FrameStep();
    ASSERT_EQ(host_.waits.size(), 1u) << shown;
    EXPECT_DOUBLE_EQ(host_.waits[0], 1000 + 1.0 / 60) << shown;
  }
  EXPECT_FLOAT_EQ(frameRate, 60);
}

// The console's own frame comes 60.0988 times a second, at full speed and
// at the fast-forward's times that.
TEST_F(FrameStepTest, TheConsolesFramesArePacedToItsOwnRate) {
  trueConsole = true;
  UseClock(1000, 1000.004);
  host_.waits.clear();
  FrameStep();
  ASSERT_EQ(host_.waits.size(), 1u);
  EXPECT_DOUBLE_EQ(host_.waits[0], 1000 + 1.0 / 60.0988);
  FrameStep();
  ASSERT_EQ(host_.waits.size(), 2u);
  EXPECT_DOUBLE_EQ(host_.waits[1], 1000 + 2.0 / 60.0988);
}

// Each frame is due 1/60 s after the previous one was due, however late
// the previous wait ended; a frame more than two frames late starts the
// schedule again from its own end.
TEST_F(FrameStepTest, FramesFollowAFixedScheduleThatLateWakeUpsDoNotShift) {
  UseClock(1000, 1000.004);
  struct Frame {
    double lateBy;  // how long past its target the host's wait ends
    double work;    // seconds of emulation before the next wait
    double due;     // the next wait's target, seconds after 1000
  };
  const Frame frames[] = {
      {0.002, 0.005, 2.0 / 60},   // woke 2 ms late: the next target is not moved
      {0.0005, 0.001, 3.0 / 60},  // and again
      {0, 0.020, 4.0 / 60},       // a slow frame: one frame behind, no wait, kept
      {0, 0.060, -1},             // far behind: no wait, schedule from now
      {0, 0.001, -2},             // 1/60 s after that frame's end
  };
  FrameStep();
  ASSERT_EQ(host_.waits.size(), 1u);
  EXPECT_DOUBLE_EQ(host_.waits.back(), 1000 + 1.0 / 60);
  double restartedAt = 0;
  for (const Frame& frame : frames) {
    host_.clock += frame.lateBy + frame.work;
    const size_t waitsBefore = host_.waits.size();
    if (frame.due == -1) restartedAt = host_.clock;
    FrameStep();
    if (frame.due == -1 || (frame.due > 0 && 1000 + frame.due < host_.clock)) {
      EXPECT_EQ(host_.waits.size(), waitsBefore) << "a late frame is not held back";
      continue;
    }
    ASSERT_EQ(host_.waits.size(), waitsBefore + 1);
    const double wanted = frame.due == -2 ? restartedAt + 1.0 / 60 : 1000 + frame.due;
    EXPECT_NEAR(host_.waits.back(), wanted, 1e-9);
  }
}

TEST_F(FrameStepTest, SlowFramesAreNotDelayed) {
  showFrameRate = -1;
  UseClock(1000, 1004);
  FrameStep();
  EXPECT_FLOAT_EQ(frameRate, 0.25f);
  EXPECT_DOUBLE_EQ(host_.clock, 1004);
}

// The clock restarts at midnight: a frame that began before it must not
// wait for a target a day away.
TEST_F(FrameStepTest, NoWaitWhenTheClockPassedMidnightDuringTheFrame) {
  showFrameRate = -1;
  frameRate = 59.5f;
  UseClock(86399.995, 0.005);
  FrameStep();
  EXPECT_DOUBLE_EQ(host_.clock, 0.005);
  EXPECT_EQ(frameRate, 59.5f);
  EXPECT_EQ(backPage, -1);  // the frame is shown all the same
}

struct RateCase {
  double seconds;
  float rate;
  const char* text;
};

class FrameRateTest : public FrameStepTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(FrameRateTest, RateIsCutToHundredths) {
  UseClock(50000, 50000 + GetParam().seconds);
  DrawFrameRate();
  EXPECT_EQ(frameRate, GetParam().rate);
  EXPECT_EQ(FrameRateText(frameRate), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Intervals, FrameRateTest,
                         ::testing::Values(RateCase{4, 0.25f, "Watch ZEBU go! .25/60 fps"},
                                           RateCase{3, 0.33f, "Watch ZEBU go! .33/60 fps"},
                                           RateCase{150, 0, "Watch ZEBU go! 0/60 fps"},
                                           RateCase{1 / 18.2, 18.2f, "Watch ZEBU go! 18.2/60 fps"},
                                           RateCase{1 / 59.999, 59.99f,
                                                    "Watch ZEBU go! 59.99/60 fps"},
                                           RateCase{0.0125, 80, "Watch ZEBU go! 80/60 fps"}),
                         [](const auto& testInfo) {
                           // "Rate_25_60" for ".25/60 fps"
                           std::string name = "Rate";
                           const std::string text = testInfo.param.text;
                           const size_t from = text.find("go! ") + 4;
                           for (char c : text.substr(from, text.rfind(" fps") - from)) {
                             name += std::isdigit(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST_F(FrameStepTest, AnIntervalOfZeroOrLessKeepsTheLastRate) {
  frameRate = 12.5f;
  for (double now : {1000.0, 999.0}) {
    UseClock(1000, now);
    DrawFrameRate();
    EXPECT_EQ(frameRate, 12.5f) << now;
  }
}

TEST_F(FrameStepTest, RateTextFormsOfOtherValues) {
  const struct {
    float rate;
    const char* text;
  } cases[] = {
      {-1.5f, "Watch ZEBU go!-1.5/60 fps"},
      {1234567.0f, "Watch ZEBU go! 1234567/60 fps"},
      {0.07f, "Watch ZEBU go! .07/60 fps"},
      {12345678.0f, "Watch ZEBU go! 1.234568E+07/60 fps"},
      // Values that need all seven digits to read back: no trailing zeros.
      {100000.0078125f, "Watch ZEBU go! 100000/60 fps"},
      {27925.298828125f, "Watch ZEBU go! 27925.3/60 fps"},
      {0.019621098414063454f, "Watch ZEBU go! .0196211/60 fps"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameRateText(c.rate), c.text) << c.rate;
}

TEST_F(FrameStepTest, RateIsDrawnShadowFirstAndTheWarningWithIt) {
  LoadFontOne();
  UseClock(1000, 1004);
  for (int16_t p : {int16_t{0x08}, int16_t{0x00}}) {
    EnterConsoleScreen();
    cpu.p = p;
    DrawFrameRate();
    std::vector<uint8_t> drawn = PlaneBytes(80 * 200, 80 * 240);

    EnterConsoleScreen();
    const std::string text = "Watch ZEBU go! .25/60 fps";
    DrawText(3, text, 1, 223, kShadowColour);
    DrawText(3, text, 0, 224, kRateColour);
    if (p != 0) DrawText(3, "Warning: decimal mode is set", 0, 208, kWarningColour);
    EXPECT_EQ(drawn, PlaneBytes(80 * 200, 80 * 240)) << "p " << p;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), kWarningColour) > 0, p != 0);
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), kShadowColour), 20);
  }
}

}  // namespace
}  // namespace quazmir::test
