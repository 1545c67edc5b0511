/*
 * Checks the bar and percentage that ShowLoadProgress draws for a cartridge file read part of the
 * way. The function takes no arguments, so ReadCartridge first leaves kCartridgeHandle open at the
 * wanted position, and the tests then examine the pixels against a background of colour 7.
 */
#include "program/cartridge/loading_bar.h"

#include <fstream>

#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

constexpr int kBackground = 7;

class LoadProgressTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadProgramFonts();
    FillBox(0, 0, 639, 479, kBackground);
  }
  // Opens a cartridge file of `length` bytes and reads `consumed` of them.
  void ReadCartridge(int32_t length, int32_t consumed) {
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before OpenFile looks at it.
    std::ofstream(DrivePath("GAME.NES"), std::ios::binary) << std::string(length, 'x');
    ASSERT_TRUE(OpenFile(kCartridgeHandle, "GAME.NES", FileMode::Input));
    std::vector<uint8_t> bytes(consumed);
    ASSERT_TRUE(ReadNext(kCartridgeHandle, bytes));
    ASSERT_EQ(LastReadPosition(kCartridgeHandle), consumed);
  }
  // Counts 8-pixel cells from x = 80 up to the first without colour 4. The limit is 61, one above
  // a full bar, so a bar that is too long gives a wrong count.
  static int Blocks() {
    int blocks = 0;
    while (blocks < 61 && CountColour(4, 80 + 8 * blocks, 272, 87 + 8 * blocks, 287) > 0) ++blocks;
    return blocks;
  }
};

// Blocks are consumed * 60 / length, rounded. For 5 of 120 that is 2.5, which goes to 2, while the
// percentage 4.17 is cut to 4.
struct ProgressCase {
  int32_t length;
  int32_t consumed;
  int blocks;
  const char* percentage;
};

class LoadProgressCases : public LoadProgressTest,
                          public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LoadProgressCases, DrawsTheBarAndThePercentage) {
  const ProgressCase& c = GetParam();
  ReadCartridge(c.length, c.consumed);
  ShowLoadProgress();
  EXPECT_EQ(Blocks(), c.blocks);
  if (c.blocks > 0) {
    EXPECT_TRUE(
        ShowsText(1, std::string(c.blocks, static_cast<char>(178)), 80, 272, 4, kBackground));
  }
  // Text up to x = 551 stands on the cleared box in colour 13; the fifth character of " 100%"
  // starts at 552, on the plain background.
  EXPECT_TRUE(ShowsText(1, c.percentage, 520, 254, 1,
                        [](int x, int) { return x <= 551 ? 13 : kBackground; }));
  EXPECT_EQ(CountColour(13, 520, 254, 551, 269) + CountColour(1, 520, 254, 551, 269), 32 * 16)
      << "the box (520, 254)-(551, 269) is cleared";
}

// Halves of blocks go to the even neighbour; the percentage is cut down.
INSTANTIATE_TEST_SUITE_P(Cases, LoadProgressCases,
                         ::testing::Values(ProgressCase{40976, 16, 0, " 0%"},    // after the header
                                           ProgressCase{120, 1, 0, " 0%"},       // 0.5 blocks
                                           ProgressCase{120, 3, 2, " 2%"},       // 1.5
                                           ProgressCase{120, 5, 2, " 4%"},       // 2.5
                                           ProgressCase{120, 61, 30, " 50%"},    // 30.5
                                           ProgressCase{120, 63, 32, " 52%"},    // 31.5
                                           ProgressCase{1000, 454, 27, " 45%"},  // 27.24
                                           ProgressCase{100, 29, 17, " 29%"},    // 29% exactly
                                           ProgressCase{100, 57, 34, " 57%"},    // 57% exactly
                                           ProgressCase{40976, 40976, 60, " 100%"}),
                         [](const auto& testInfo) {
                           // Google Test needs unique names of letters, digits or underscores, so
                           // no two cases may share both numbers.
                           return "Read" + std::to_string(testInfo.param.consumed) + "Of" +
                                  std::to_string(testInfo.param.length);
                         });

TEST_F(LoadProgressTest, TheFullBarEndsAtTheTracksEnd) {
  ReadCartridge(40976, 40976);
  ShowLoadProgress();
  EXPECT_GT(CountColour(4, 552, 272, 559, 287), 0);
  EXPECT_EQ(CountColour(4, 560, 272, 639, 287), 0);
  EXPECT_GT(CountColour(1, 552, 254, 559, 269), 0) << "the % runs past the cleared box to x = 559";
  EXPECT_EQ(CountColour(1, 560, 254, 639, 269), 0);
}

}  // namespace
}  // namespace quazmir
