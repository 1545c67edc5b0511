// Tests platform/vga/vga_modes.cpp, vga_drawing.cpp and vga_text.cpp: the mode sets, and the
// drawing and text output on the screens they set (one suite, so the test names stay).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class VgaModesTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    SetVideoMode(VideoMode::Vga640x480);
  }

  // Every pixel of the screen with colour `colour`, as (x, y) pairs.
  static std::vector<std::pair<int, int>> PixelsOf(int colour) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (GetPixel(x, y) == colour) pixels.emplace_back(x, y);
      }
    }
    return pixels;
  }

  static void Type(const std::string& keys) {
    for (char c : keys) ASSERT_TRUE(PushKey(std::string(1, c)));
  }
};

TEST_F(VgaModesTest, PixelsOffTheScreenAreIgnored) {
  SetPixel(0, 0, 9);
  SetPixel(639, 479, 15);
  SetPixel(-1, 5, 3);
  SetPixel(640, 5, 3);
  SetPixel(5, 480, 3);
  SetPixel(5, -1, 3);
  EXPECT_EQ(GetPixel(0, 0), 9);
  EXPECT_EQ(GetPixel(639, 479), 15);
  EXPECT_EQ(GetPixel(640, 0), -1);
  EXPECT_TRUE(PixelsOf(3).empty());
  // The colour's four bits sit in the four planes at bit 7 - x mod 8.
  SetPixel(10, 1, 0x0A);
  EXPECT_EQ(PlaneByte(1, 80 + 1), 0x20);
  EXPECT_EQ(PlaneByte(3, 80 + 1), 0x20);
  EXPECT_EQ(PlaneByte(0, 80 + 1), 0x00);
}

TEST_F(VgaModesTest, LinesIncludeBothEnds) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;  // in row order
  };
  const Case cases[] = {
      {3, 2, 6, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}},
      {6, 2, 3, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}},
      {7, 9, 7, 7, {{7, 7}, {7, 8}, {7, 9}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {-2, 1, 1, 1, {{0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    ClearScreen();
    DrawLine(c.x1, c.y1, c.x2, c.y2, 7);
    EXPECT_EQ(PixelsOf(7), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(VgaModesTest, BoxesAreFilledInclusiveAndClipped) {
  FillBox(5, 3, 14, 4, 12);  // crosses a byte boundary at x = 8
  const std::vector<std::pair<int, int>> pixels = PixelsOf(12);
  ASSERT_EQ(pixels.size(), 20u);
  EXPECT_EQ(pixels.front(), std::make_pair(5, 3));
  EXPECT_EQ(pixels.back(), std::make_pair(14, 4));
  FillBox(2, 2, 1, 1, 4);  // corners in either order
  EXPECT_EQ(PixelsOf(4).size(), 4u);
  FillBox(630, 470, 700, 500, 6);
  EXPECT_EQ(PixelsOf(6).size(), 100u);
  FillBox(6, 3, 6, 3, 0);
  EXPECT_EQ(GetPixel(6, 3), 0);
  EXPECT_EQ(GetPixel(7, 3), 12);
}

TEST_F(VgaModesTest, ClearingPutsColourZeroAndTheCursorTopLeft) {
  FillBox(0, 0, 639, 479, 15);
  PrintText("abc", false);
  ClearScreen();
  EXPECT_EQ(PixelsOf(0).size(), 640u * 480u);
  EXPECT_EQ(TextCursorRow(), 0);
  EXPECT_EQ(TextCursorColumn(), 0);
  EXPECT_EQ(TextRow(0), "");
}

TEST_F(VgaModesTest, DrawingDoesNothingOutsideThe640x480Mode) {
  SetVideoMode(VideoMode::Mode13h);
  SetPixel(1, 1, 15);
  FillBox(0, 0, 10, 10, 15);
  EXPECT_EQ(GetPixel(1, 1), -1);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(PlaneByte(plane, 0), 0);
}

TEST_F(VgaModesTest, TextIsDrawnInCellsOfEightBySixteenInTheTextColour) {
  SetTextColour(14);
  PrintText("A", false);
  PrintText("B");
  EXPECT_EQ(TextRow(0), "AB");
  EXPECT_EQ(TextCursorRow(), 1);
  EXPECT_EQ(TextCursorColumn(), 0);
  // Every pixel of the second cell is ink (14) or paper (0), and there is ink.
  int ink = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 8; x < 16; ++x) {
      const int colour = GetPixel(x, y);
      EXPECT_TRUE(colour == 14 || colour == 0);
      ink += colour == 14;
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_TRUE(PixelsOf(14).size() > size_t(ink));  // the A has ink too
  for (int x = 0; x < 640; ++x) EXPECT_EQ(GetPixel(x, 16), 0);
}

TEST_F(VgaModesTest, ALineWrapsAtTheEightiethColumnAndTheScreenScrolls) {
  PrintText(std::string(80, 'x'), false);
  EXPECT_EQ(TextCursorColumn(), 80);
  PrintText("", true);  // the full row advances once
  EXPECT_EQ(TextCursorRow(), 1);
  PrintText(std::string(81, 'y'));
  EXPECT_EQ(TextRow(2), "y");
  EXPECT_EQ(TextCursorRow(), 3);
  for (int row = 3; row < 29; ++row) PrintText("row " + std::to_string(row));
  EXPECT_EQ(TextCursorRow(), 29);
  PrintText("last");  // a new line below the last row scrolls
  EXPECT_EQ(TextCursorRow(), 29);
  EXPECT_EQ(TextRow(0), std::string(80, 'y'));
  EXPECT_EQ(TextRow(27), "row 28");
  EXPECT_EQ(TextRow(28), "last");
  EXPECT_EQ(TextRow(29), "");
  for (int x = 0; x < 640; ++x) EXPECT_EQ(GetPixel(x, 479), 0);
}

TEST_F(VgaModesTest, LineInputEchoesAndEditsWithBackspace) {
  SetTextColour(15);
  PrintText("Name? ", false);
  SetTextColour(11);
  Type("C:\\GAMEZ\bS");
  ASSERT_TRUE(PushKey(ExtendedKey(kScanLeft)));  // cursor keys do not edit
  Type("\r");
  EXPECT_EQ(LineInput("Path: "), "C:\\GAMES");
  EXPECT_EQ(TextRow(0), "Name? Path: C:\\GAMES");
  EXPECT_EQ(TextCursorRow(), 1);
  EXPECT_EQ(TextCursorColumn(), 0);
  // The echo is in the current colour: the cell of the S has ink 11.
  bool echoInk = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 19 * 8; x < 20 * 8; ++x) echoInk |= GetPixel(x, y) == 11;
  }
  EXPECT_TRUE(echoInk);
}

TEST_F(VgaModesTest, BackspaceOnAnEmptyReplyAndPastARowStartStaysInPlace) {
  Type("\b\bab\b\b\bc\r");
  EXPECT_EQ(LineInput(std::string(79, '>')), "c");
  EXPECT_EQ(TextRow(0), std::string(79, '>') + "c");
  EXPECT_EQ(TextRow(1), "");
}

TEST_F(VgaModesTest, AReplyWithACommaIsRefusedAndAskedAgain) {
  Type("a,b\rok\r");
  EXPECT_EQ(LineInput("Type: "), "ok");
  EXPECT_EQ(TextRow(0), "Type: a,b");
  EXPECT_EQ(TextRow(1), "Redo from start");
  EXPECT_EQ(TextRow(2), "Type: ok");
}

TEST_F(VgaModesTest, LineInputWaitsForKeys) {
  Type("abc");
  EXPECT_THROW(LineInput(""), ProgramEnd);  // the built-in host has no more keys
}

TEST_F(VgaModesTest, TextModeHasEightyByTwentyFiveCells) {
  SetVideoMode(VideoMode::Text80x25);
  PrintText("Hello");
  for (int row = 1; row < 25; ++row) PrintText(std::to_string(row));
  EXPECT_EQ(TextRow(0), "1");
  EXPECT_EQ(TextRow(23), "24");
  EXPECT_EQ(TextRow(25), "");
  SetTextColour(12);
  PrintText("!", false);
  // Character in plane 0, attribute in plane 1, at the cell's even address.
  EXPECT_EQ(PlaneByte(0, 2 * 80 * 24), '!');
  EXPECT_EQ(PlaneByte(1, 2 * 80 * 24), 12);
  ClearScreen();
  EXPECT_EQ(TextRow(0), "");
  EXPECT_EQ(TextCursorRow(), 0);
}

TEST_F(VgaModesTest, ClearingMode13hReachesThePlanesTheMapMaskEnables) {
  SetVideoMode(VideoMode::Mode13h);
  OutPort(0x3C4, 0x04);
  OutPort(0x3C5, 0x06);
  OutPort(0x3C4, 0x02);
  OutPort(0x3C5, 0x0F);
  PokeVideo(0xA000, 5, 0x11);
  PokeVideo(0xA4F0, 19199, 0x22);
  OutPort(0x3C5, 0x0D);  // plane 1 kept out of the clear
  ClearScreen();
  EXPECT_EQ(PlaneByte(0, 5), 0);
  EXPECT_EQ(PlaneByte(1, 5), 0x11);
  EXPECT_EQ(PlaneByte(3, 20224 + 19199), 0);
  EXPECT_EQ(PlaneByte(1, 20224 + 19199), 0x22);
}

TEST_F(VgaModesTest, ResetGivesTextModeWithClearedPlanes) {
  SetVideoMode(VideoMode::Mode13h);
  PokeVideo(0xA000, 0, 1);
  ResetDisplay();
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Text80x25);
  EXPECT_EQ(PlaneByte(0, 0), ' ');
  EXPECT_EQ(PlaneByte(0, 1), 0);
  EXPECT_EQ(CrtcRegister(0x09), 0x4F);
}

}  // namespace
}  // namespace quazmir
