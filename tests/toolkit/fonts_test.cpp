/*
 * Checks how font files are loaded into fontStore and how DrawText puts their glyphs on two kinds
 * of screen. The tests either write made-up font files to the test drive and open them on the two
 * font handles before LoadFontGlyphs, or poke single rows straight into fontStore. They then draw
 * and read back pixels, plane bytes and the map mask. Selectors 0 and 1 draw font 0 and 1 on the
 * 640x480 screen; 2 and 3 draw the same fonts on the unchained console page, where the colour is
 * cut to its low byte.
 */
#include "toolkit/fonts.h"

#include <bit>
#include <fstream>

#include "machine/picture/console_screen.h"
#include "support/machine/video_fixture.h"
#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

class FontsTest : public test::UiTest {
 protected:
  // A font file of `length` bytes whose glyph c has every row equal to c.
  void WriteFontFile(const std::string& name, int length) {
    // A full file is 50 + 256 * 16 = 4146 bytes. Byte 1090 is 50 + 16 * 65, so it holds 65, the
    // first row of 'A'.
    std::string bytes(length, '\0');
    for (int i = 50; i < length; ++i) bytes[i] = static_cast<char>(((i - 50) / 16) & 0xFF);
    // The header gets a filler value, so a loader that starts before byte 50 puts 0xEE into glyph
    // 0 and fails the comparison.
    for (int i = 0; i < 50 && i < length; ++i) bytes[i] = static_cast<char>(0xEE);
    std::ofstream(DrivePath(name), std::ios::binary).write(bytes.data(), length);
  }

  // Unchained console page as the console screen sets it up.
  static void EnterUnchainedPage() {
    // The mode set comes first, because it would undo the register writes that follow. Memory mode
    // 0x06 leaves the chain-4 bit clear, so one offset addresses four planes and the map mask
    // picks among them.
    SetVideoMode(VideoMode::Mode13h);
    OutPort(0x3C4, 4);
    OutPort(0x3C5, 0x06);
    drawingPage = kPage0Segment;
  }
};

TEST_F(FontsTest, LoadsBothFontsFromByteFifty) {
  WriteFontFile("FONT0000.DSF", 4146);
  WriteFontFile("FONT0001.DSF", 4146);
  std::fstream patch(DrivePath("FONT0001.DSF"), std::ios::in | std::ios::out | std::ios::binary);
  // Row 3 of 'A', byte 1093, differs in font 1 only. That shows font 1 comes from its own file and
  // that the rows keep their order.
  patch.seekp(50 + 16 * 'A' + 3);
  patch.put(static_cast<char>(0x5A));
  patch.close();
  // The lower-case name must open the file written in upper case.
  ASSERT_TRUE(OpenFile(kFont0Handle, "font0000.dsf", FileMode::Binary));
  ASSERT_TRUE(OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary));

  LoadFontGlyphs();

  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) {
      ASSERT_EQ(fontStore.glyphs[0][c][r], c) << "font 0, glyph " << c << ", row " << r;
    }
  }
  EXPECT_EQ(fontStore.glyphs[1][uint8_t{'A'}][2], 'A');
  EXPECT_EQ(fontStore.glyphs[1][uint8_t{'A'}][3], 0x5A);
  EXPECT_EQ(fontStore.glyphs[1][255][15], 255);
  EXPECT_TRUE(errors().empty());
}

TEST_F(FontsTest, AShortFontFileLoadsTheGlyphsItHolds) {
  // 4126 bytes leave 4076 for glyphs, which is 254 whole glyphs and 12 rows of glyph 254.
  WriteFontFile("FONT0000.DSF", 4146 - 20);  // glyph 255 and 4 bytes of 254 missing
  WriteFontFile("FONT0001.DSF", 4146);
  ASSERT_TRUE(OpenFile(kFont0Handle, "FONT0000.DSF", FileMode::Binary));
  ASSERT_TRUE(OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary));

  LoadFontGlyphs();

  EXPECT_EQ(fontStore.glyphs[0][253][15], 253);
  EXPECT_FALSE(errors().empty());
  // The number of reports is left open, but each one must be the past-end error.
  for (int16_t code : errors()) EXPECT_EQ(code, kErrorPastEnd);
  EXPECT_EQ(fontStore.glyphs[1][255][0], 255) << "font 1 is loaded after a short font 0";
}

// The program's own texts need these code page 437 shapes in both files.
TEST_F(FontsTest, TheProgramsFontFilesHoldTheShapesItUses) {
  LoadProgramFonts();
  const int codes[] = {'A', 'z', '0', '%', 24,  25,  26,  27,  176, 178,
                       186, 187, 188, 189, 196, 200, 201, 205, 211};
  for (int font = 0; font < 2; ++font) {
    for (int code : codes) {
      int ink = 0;
      // Counts rows with ink, not pixels; one inked row is enough.
      for (uint8_t row : fontStore.glyphs[font][code]) ink += row != 0;
      EXPECT_GT(ink, 0) << "font " << font << " code " << code;
    }
    int blank = 0;
    for (uint8_t row : fontStore.glyphs[font][uint8_t{' '}]) blank += row;
    EXPECT_EQ(blank, 0);
  }
  // The double vertical runs through every row, so the frames join.
  for (uint8_t row : fontStore.glyphs[1][186]) EXPECT_NE(row, 0);
  // The light shade is lighter than the dark one.
  int light = 0, dark = 0;
  for (int r = 0; r < 16; ++r) {
    light += std::popcount(fontStore.glyphs[1][176][r]);
    dark += std::popcount(fontStore.glyphs[1][178][r]);
  }
  EXPECT_LT(light, dark);
}

TEST_F(FontsTest, InterfaceScreenTextSetsOnlyInkPixels) {
  FillBox(0, 0, 639, 479, 7);
  // Bit 7 is the leftmost column, so 0x81 inks columns 0 and 7: 32 pixels over the 16 rows.
  for (auto& row : fontStore.glyphs[1][uint8_t{'A'}]) row = 0x81;  // leftmost and rightmost column
  fontStore.glyphs[1][uint8_t{'B'}][0] = 0x80;
  fontStore.glyphs[1][uint8_t{'B'}][15] = 0x01;
  fontStore.glyphs[0][uint8_t{'A'}][0] = 0xFF;  // must not be used by selector 1
  const auto before = Screen();

  DrawText(1, "AB", 100, 50, 0);

  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(GetPixel(100, 50 + r), 0);
    EXPECT_EQ(GetPixel(107, 50 + r), 0);
  }
  EXPECT_EQ(GetPixel(108, 50), 0) << "the B's cell starts at x = 108, its top row at 50";
  EXPECT_EQ(GetPixel(115, 65), 0) << "its bottom row is 65";
  // 32 pixels for the A and 2 for the B. The total also catches stray pixels, since the background
  // 7 differs from the ink 0.
  EXPECT_EQ(CountDifferences(before, Screen()), 32 + 2);
}

TEST_F(FontsTest, CodeZeroIsAGlyphAndTheTextGoesOn) {
  fontStore.glyphs[0][0][4] = 0x10;
  fontStore.glyphs[0][uint8_t{'x'}][4] = 0x10;
  const auto before = Screen();

  // The explicit length keeps the leading zero byte; built from the bare literal, the string would
  // be empty.
  DrawText(0, std::string("\0x", 2), 10, 20, 15);

  // 0x10 is column 3 of a cell, so the ink lies at 10 + 3 = 13 and, one cell on, at 21, both in
  // row 20 + 4.
  EXPECT_EQ(GetPixel(13, 24), 15);
  EXPECT_EQ(GetPixel(21, 24), 15);
  EXPECT_EQ(CountDifferences(before, Screen()), 2);
}

TEST_F(FontsTest, OtherSelectorsAndEmptyTextsDrawNothing) {
  // Every glyph of font 0 gets a full top row, so any character drawn from it would leave marks.
  for (auto& glyph : fontStore.glyphs[0]) glyph[0] = 0xFF;
  EnterUnchainedPage();
  // All four planes are opened beforehand. Selecting a single plane would change this mask, and a
  // stray write would show in the plane bytes.
  OutPort(0x3C4, 2);
  OutPort(0x3C5, 0x0F);
  for (int16_t selector : std::initializer_list<int16_t>{-1, 4, 5, 100})
    DrawText(selector, "AAAA", 0, 0, 9);
  DrawText(2, "", 0, 0, 9);
  EXPECT_EQ(SequencerRegister(2), 0x0F) << "no map mask was written";
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(PlaneByte(plane, 0), 0);

  SetVideoMode(VideoMode::Vga640x480);
  const auto before = Screen();
  for (int16_t selector : std::initializer_list<int16_t>{-1, 4, 5, 100})
    DrawText(selector, "AAAA", 0, 0, 9);
  DrawText(0, "", 0, 0, 9);
  EXPECT_EQ(CountDifferences(before, Screen()), 0);
}

// Column j goes through plane j mod 4 at offset 80 y + j div 4.
TEST_F(FontsTest, ConsoleScreenTextGoesThroughThePlaneOfEachColumn) {
  EnterUnchainedPage();
  fontStore.glyphs[1][uint8_t{'X'}][0] = 0xFF;
  fontStore.glyphs[1][uint8_t{'X'}][1] = 0x81;

  // Only the low byte of the colour, 0x34, reaches the planes. Column 5 goes to plane 1 at 800 +
  // 1, column 12 to plane 0 at 800 + 3.
  DrawText(3, "X", 5, 10, 0x1234);

  const int row0 = 80 * 10;
  const int row1 = 80 * 11;
  for (int j = 5; j <= 12; ++j) EXPECT_EQ(PlaneByte(j % 4, row0 + j / 4), 0x34) << "column " << j;
  EXPECT_EQ(PlaneByte(1, row0 + 1), 0x34) << "x = 5 is plane 1, offset 80y + 1";
  EXPECT_EQ(PlaneByte(0, row0 + 2), 0x34) << "x = 8 is plane 0, offset 80y + 2";
  EXPECT_EQ(PlaneByte(0, row0 + 1), 0) << "x = 4 is left of the text";
  EXPECT_EQ(PlaneByte(1, row0 + 3), 0) << "x = 13 is right of the text";
  EXPECT_EQ(PlaneByte(1, row1 + 1), 0x34);
  EXPECT_EQ(PlaneByte(0, row1 + 3), 0x34);
  for (int j = 6; j <= 11; ++j) EXPECT_EQ(PlaneByte(j % 4, row1 + j / 4), 0) << "column " << j;
  EXPECT_EQ(SequencerRegister(2), 1) << "the mask is left on the plane of the last column (x = 12)";
}

TEST_F(FontsTest, ConsoleScreenTextGoesToTheDrawingPage) {
  EnterUnchainedPage();
  fontStore.glyphs[0][uint8_t{'Q'}][15] = 0x80;
  drawingPage = kPage1Segment;

  DrawText(2, "Q", 40, 200, 66);

  // x = 40 is plane 0, offset 10, and glyph row 15 lands on y = 215. The second page starts 20224
  // bytes into each plane, so the byte is at 37434 and its twin on the first page stays 0.
  EXPECT_EQ(PlaneByte(0, 20224 + 80 * 215 + 10), 66);
  EXPECT_EQ(PlaneByte(0, 80 * 215 + 10), 0);
}

// Text on the console screen, through the console screen's own set-up.
using FontsOnConsoleScreenTest = test::VideoTest;

TEST_F(FontsOnConsoleScreenTest, DrawTextWritesTheDrawingPageColumnByColumn) {
  EnterConsoleScreen();
  for (auto& row : fontStore.glyphs[1][uint8_t{'A'}]) row = 0x81;  // first and last column
  DrawText(3, "AA", 5, 10, 0x1C8);
  // Column 5 lies in plane 1 at 80y + 1, column 12 in plane 0 at 80y + 3.
  EXPECT_EQ(DrawnPixel(5, 10), 0xC8);
  EXPECT_EQ(PlaneByte(1, 80 * 10 + 1), 0xC8);
  EXPECT_EQ(PlaneByte(0, 80 * 10 + 3), 0xC8);
  EXPECT_EQ(DrawnPixel(13, 25), 0xC8);  // second cell, last row
  EXPECT_EQ(DrawnPixel(20, 25), 0xC8);
  // The ink of the two cells is in columns 5, 12, 13 and 20; these are the columns next to them.
  for (int x : {4, 6, 11, 14, 19, 21}) EXPECT_EQ(DrawnPixel(x, 10), 0) << x;
  EXPECT_EQ(DrawnPixel(5, 26), 0);
}

}  // namespace
}  // namespace quazmir
