/*
 * Draws the title, progress-track and controls screens and checks them through golden pictures,
 * palette entries and single pixels. The progress track goes over a title already drawn, so its
 * test compares with pixels copied beforehand. The flash is over when the title's draw returns, so
 * its timing is sampled by a host callback while that draw is still running.
 */
#include "program/screens/title_screen.h"

#include <array>

#include "support/platform/golden.h"
#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

class TitleScreenTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadProgramFonts();
    CopyCompanion("QUAZMIR.BMP");
    SetHost(&host_);
  }
  test::ScriptedHost host_;
};

TEST_F(TitleScreenTest, TheThreeStagesMatchTheirPictures) {
  DrawTitleScreen();
  EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "ui_title_screen"));
  DrawProgressTrack();
  EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "ui_progress_track"));
  DrawControlsScreen();
  EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "ui_controls_screen"));
}

TEST_F(TitleScreenTest, TheFlashEndsInYellowAndTheGreysStay) {
  DrawTitleScreen();
  EXPECT_EQ(Palette(3), (Colour{63, 56, 0}));
  EXPECT_EQ(Palette(4), (Colour{63, 63, 0}));
  EXPECT_EQ(Palette(5), (Colour{56, 63, 0}));
  EXPECT_EQ(Palette(13), (Colour{32, 32, 32}));
  EXPECT_EQ(Palette(12), (Colour{16, 16, 16}));
  EXPECT_EQ(Palette(15), (Colour{63, 63, 63}));
}

// Sixty retraces: 15, then five for each flashed entry, then 30.
TEST_F(TitleScreenTest, EachEntryFlashesForFiveRetraces) {
  // Static, so the lambda below can fill it without a capture; it outlives the test, hence the
  // clear before use.
  static std::vector<std::array<Colour, 3>> seen;
  seen.clear();
  host_.onRetraceEnd = [](int) { seen.push_back({Palette(3), Palette(4), Palette(5)}); };
  DrawTitleScreen();
  ASSERT_EQ(seen.size(), 60u);
  // Blue tells the flash from the settled colours: 56 against 0 in all three.
  const Colour flash{63, 63, 56};
  const Colour final3{63, 56, 0}, final4{63, 63, 0}, final5{56, 63, 0};
  for (int i = 0; i < 15; ++i) EXPECT_NE(seen[i][0], flash) << i;
  for (int i = 15; i < 20; ++i) EXPECT_EQ(seen[i][0], flash) << i;
  // Entry 3 must have settled by the sample in which entry 4 starts to flash.
  for (int i = 20; i < 25; ++i) {
    EXPECT_EQ(seen[i][0], final3) << i;
    EXPECT_EQ(seen[i][1], flash) << i;
  }
  for (int i = 25; i < 30; ++i) {
    EXPECT_EQ(seen[i][1], final4) << i;
    EXPECT_EQ(seen[i][2], flash) << i;
  }
  for (int i = 30; i < 60; ++i) EXPECT_EQ(seen[i][2], final5) << i;
}

TEST_F(TitleScreenTest, TheTitleDoesNotClearTheScreen) {
  // Box corners are inclusive: 600 to 639 by 470 to 479 gives the 40 * 10 pixels counted below.
  FillBox(600, 470, 639, 479, 9);
  DrawTitleScreen();
  EXPECT_EQ(CountColour(9, 600, 470, 639, 479), 40 * 10);
}

TEST_F(TitleScreenTest, TheProgressTrackKeepsTheTopOfThePrompt) {
  DrawTitleScreen();
  // Taken before the track is drawn, as the reference for what must survive; pixel (x, y) is at y
  // * 640 + x.
  const auto title = Screen();
  DrawProgressTrack();
  for (int y = 254; y <= 255; ++y) {
    for (int x = 72; x <= 567; ++x) ASSERT_EQ(GetPixel(x, y), title[y * 640 + x]) << x << ", " << y;
  }
  EXPECT_EQ(CountColour(13, 72, 256, 567, 269), 496 * 14);
  EXPECT_EQ(GetPixel(64, 260), title[260 * 640 + 64]) << "the frame's verticals stay";
  EXPECT_TRUE(ShowsText(1, std::string(60, static_cast<char>(176)), 80, 272, 10, 13));
}

}  // namespace
}  // namespace quazmir
