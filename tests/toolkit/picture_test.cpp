/*
 * Checks DrawPicture with 4-bit BMP files built in memory and written to the test drive. MakeBmp
 * gives each file a pixel pattern that can be computed again from column and file row, so the
 * tests compare the screen with the pattern, the palette with the colour table, and the recorded
 * errors and open handles with what is expected. Mode 1 draws at the given position, mode 2 at
 * double size from the screen's corner, and modes 0 and 3 only load the palette. The later tests
 * cut files short, give them bad sizes or fill them with random bytes.
 */
#include "toolkit/picture.h"

#include <fstream>
#include <random>

#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

constexpr int kBackground = 7;

// A 4-bit bottom-up BMP with a 40-byte information header.
struct Bmp {
  int width;
  int height;
  std::vector<uint8_t> bytes;

  // Rounds the width up to a multiple of 8 pixels, two to a byte, as BMP rows are padded to 4
  // bytes: 100 becomes 104 pixels, 52 bytes.
  int RowBytes() const { return (((width - 1) | 7) + 1) / 2; }
  // Pixel x of row k counted in file order (k = 0 is the bottom row).
  void SetFilePixel(int x, int k, int value) {
    // The pixels start at 118: 14 bytes of file header, 40 of information header and 16 colours of
    // 4 bytes. An even x is the high half of its byte, and value must be 0 to 15 to leave the
    // other half intact.
    uint8_t& pair = bytes[118 + k * RowBytes() + x / 2];
    pair = static_cast<uint8_t>((x % 2) ? ((pair & 0xF0) | value) : ((pair & 0x0F) | value << 4));
  }
  // The table stores blue first, and the fourth byte of each entry is left as it is.
  void SetColour(int i, uint8_t red, uint8_t green, uint8_t blue) {
    bytes[54 + 4 * i] = blue;
    bytes[54 + 4 * i + 1] = green;
    bytes[54 + 4 * i + 2] = red;
  }
};

// Low byte first, and only 16 bits: -1 becomes FF FF, and the upper half of a 32-bit header field
// keeps its zeros from MakeBmp.
void Put16(std::vector<uint8_t>& bytes, int at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Pixel value of column x, file row k: never 0, so the padding stands out,
// and never the background colour.
int PatternValue(int x, int k) { return 1 + (x + 3 * k) % 6; }

Bmp MakeBmp(int width, int height) {
  Bmp bmp{width, height, {}};
  bmp.bytes.assign(118 + height * bmp.RowBytes(), 0);
  bmp.bytes[0] = 'B';
  bmp.bytes[1] = 'M';
  // In order: the offset of the pixel data, the information header's size, the width, the height
  // and the bits per pixel.
  Put16(bmp.bytes, 10, 118);
  Put16(bmp.bytes, 14, 40);
  Put16(bmp.bytes, 18, width);
  Put16(bmp.bytes, 22, height);
  Put16(bmp.bytes, 28, 4);
  for (int i = 0; i < 16; ++i)
    bmp.SetColour(i, static_cast<uint8_t>(16 * i), 0, static_cast<uint8_t>(255 - 16 * i));
  for (int k = 0; k < height; ++k) {
    for (int x = 0; x < width; ++x) bmp.SetFilePixel(x, k, PatternValue(x, k));
  }
  return bmp;
}

class PictureTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FillBox(0, 0, 639, 479, kBackground);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(DrivePath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Handles are counted from 1, so every picture file left open shows up here.
  static bool NoFileOpen() {
    for (int16_t handle = 1; handle < kHandleCount; ++handle) {
      if (IsOpen(handle)) return false;
    }
    return true;
  }
};

TEST_F(PictureTest, ActualSizeDrawsPaddedRowsBottomUp) {
  Write("PIC.BMP", MakeBmp(100, 20).bytes);
  DrawPicture(1, "PIC.BMP", 11, 320, 344);

  // r = 52 bytes: 104 pixels a row, x = 320 to 423, the last 4 being the
  // zero padding; the first row of the file is the bottom row 363.
  for (int k = 0; k < 20; ++k) {
    const int row = 363 - k;
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(GetPixel(320 + x, row), PatternValue(x, k)) << x << ", " << row;
    for (int x = 100; x < 104; ++x) ASSERT_EQ(GetPixel(320 + x, row), 0) << "padding " << x;
    ASSERT_EQ(GetPixel(424, row), kBackground);
    ASSERT_EQ(GetPixel(319, row), kBackground);
  }
  // Together with the loop above, this proves that nothing outside the 104 by 20 block was
  // touched.
  EXPECT_EQ(CountColour(kBackground, 0, 0, 639, 479), 640 * 480 - 104 * 20);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(NoFileOpen());
}

TEST_F(PictureTest, DoubleSizeDrawsTwoByTwoBlocksFromTheCorner) {
  Write("PIC.BMP", MakeBmp(100, 20).bytes);
  // Mode 2 takes no notice of the position 320, 344.
  DrawPicture(2, "pic.bmp", 11, 320, 344);

  for (int k = 0; k < 20; ++k) {
    // The last file row, k = 19, is the top one at y = 0; the first lands on y = 38 and 39.
    const int top = 2 * (19 - k);
    for (int x = 0; x < 104; ++x) {
      const int want = x < 100 ? PatternValue(x, k) : 0;
      ASSERT_EQ(GetPixel(2 * x, top), want) << x << ", " << k;
      ASSERT_EQ(GetPixel(2 * x + 1, top), want);
      ASSERT_EQ(GetPixel(2 * x, top + 1), want);
      ASSERT_EQ(GetPixel(2 * x + 1, top + 1), want);
    }
  }
  EXPECT_EQ(CountColour(kBackground, 0, 0, 207, 39), 0) << "covers x = 0 to 207, y = 0 to 39";
  EXPECT_EQ(CountColour(kBackground, 0, 0, 639, 479), 640 * 480 - 208 * 40);
}

TEST_F(PictureTest, LoadsThePaletteUpToTheLastEntry) {
  Bmp bmp = MakeBmp(8, 2);
  bmp.SetColour(3, 0, 128, 255);
  bmp.SetColour(11, 7, 250, 131);
  bmp.SetColour(12, 255, 255, 255);
  Write("PIC.BMP", bmp.bytes);
  const Colour entry12 = Palette(12);

  DrawPicture(2, "PIC.BMP", 11, 0, 0);

  // The 8-bit components are divided by 4 for the 6-bit palette: 128 gives 32, 255 gives 63 and,
  // for entry 11, 131 gives 32 with the rest dropped.
  EXPECT_EQ(Palette(3), (Colour{0, 32, 63}));
  EXPECT_EQ(Palette(11), (Colour{1, 62, 32}));
  EXPECT_EQ(Palette(0), (Colour{0, 0, 63}));
  EXPECT_EQ(Palette(12), entry12) << "entries past L stay as they were";
  // The file's own colour 15 would have given 60, 0, 3.
  EXPECT_EQ(Palette(15), (Colour{63, 63, 63}));
}

TEST_F(PictureTest, OtherModesLoadThePaletteAndDrawNothing) {
  Bmp bmp = MakeBmp(16, 4);
  bmp.SetColour(0, 40, 80, 120);
  Write("PIC.BMP", bmp.bytes);
  const auto before = Screen();
  // With a last entry of 0, just colour 0 is loaded: 40, 80, 120 becomes 10, 20, 30.
  DrawPicture(3, "PIC.BMP", 0, 0, 0);
  DrawPicture(0, "PIC.BMP", 0, 0, 0);
  EXPECT_EQ(CountDifferences(before, Screen()), 0);
  EXPECT_EQ(Palette(0), (Colour{10, 20, 30}));
}

TEST_F(PictureTest, AnEmptyOrMissingFileIsDeletedAndReported) {
  Write("QUAZMIR.BMP", {});
  const Colour entry0 = Palette(0);
  const auto before = Screen();

  DrawPicture(2, "QUAZMIR.BMP", 11, 0, 0);
  EXPECT_EQ(errors(), std::vector<int16_t>{kErrorPictureMissing});
  EXPECT_FALSE(std::filesystem::exists(DrivePath("QUAZMIR.BMP")));

  // The first call has deleted the file, so this one meets a missing file, under a name in mixed
  // case.
  DrawPicture(1, "QUAZMIR.bmp", 11, 320, 344);
  EXPECT_EQ(errors(), (std::vector<int16_t>{kErrorPictureMissing, kErrorPictureMissing}));
  EXPECT_TRUE(std::filesystem::is_empty(driveC_)) << "the file made by the open is gone too";
  EXPECT_EQ(Palette(0), entry0);
  EXPECT_EQ(CountDifferences(before, Screen()), 0);
  EXPECT_TRUE(NoFileOpen());
}

TEST_F(PictureTest, ATruncatedFileDrawsTheRowsItHolds) {
  Bmp bmp = MakeBmp(16, 10);
  // 147 bytes: a row of 16 pixels takes 8 bytes, and the 5 left over do not make a row.
  bmp.bytes.resize(118 + 3 * 8 + 5);  // three whole rows and part of a fourth
  Write("PIC.BMP", bmp.bytes);
  DrawPicture(1, "PIC.BMP", 11, 0, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(GetPixel(5, 9 - k), PatternValue(5, k)) << k;
  // The partly stored fourth row would be y = 6, so it is skipped as a whole.
  EXPECT_EQ(CountColour(kBackground, 0, 0, 15, 6), 16 * 7) << "rows 6 up are not drawn";
  EXPECT_EQ(CountColour(kBackground, 0, 0, 639, 479), 640 * 480 - 16 * 3);
  EXPECT_TRUE(errors().empty());
}

TEST_F(PictureTest, AFileTooShortForTheColourTableLoadsTheColoursItHas) {
  Bmp bmp = MakeBmp(8, 1);
  bmp.SetColour(1, 4, 8, 12);
  // 63 bytes: colours 0 and 1 are complete, and there is no pixel data at all.
  bmp.bytes.resize(54 + 4 * 2 + 1);  // colour 2 has only its blue byte
  Write("PIC.BMP", bmp.bytes);
  const Colour entry2 = Palette(2);
  const auto before = Screen();
  DrawPicture(2, "PIC.BMP", 11, 0, 0);
  EXPECT_EQ(Palette(1), (Colour{1, 2, 3}));
  EXPECT_EQ(Palette(2), entry2);
  EXPECT_EQ(CountDifferences(before, Screen()), 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(PictureTest, SizesOfZeroOrBelowDrawNothing) {
  for (int size : {0, -1, -32768}) {
    Bmp bmp = MakeBmp(8, 8);
    Put16(bmp.bytes, 18, size);
    Write("W.BMP", bmp.bytes);
    // The width is made valid again so that the second file is wrong in its height alone.
    Put16(bmp.bytes, 18, 8);
    Put16(bmp.bytes, 22, size);
    Write("H.BMP", bmp.bytes);
    const auto before = Screen();
    DrawPicture(1, "W.BMP", 11, 0, 0);
    DrawPicture(2, "H.BMP", 11, 0, 0);
    EXPECT_EQ(CountDifferences(before, Screen()), 0) << size;
  }
}

TEST_F(PictureTest, PartsOffTheScreenAreNotDrawn) {
  Write("PIC.BMP", MakeBmp(24, 8).bytes);
  DrawPicture(1, "PIC.BMP", 11, -5, 475);
  // Five columns are cut off on the left, so x = 0 shows column 5. Row 475 is the top file row 7
  // and row 479 is file row 3; the three below it are off the screen.
  EXPECT_EQ(GetPixel(0, 475), PatternValue(5, 7));
  EXPECT_EQ(GetPixel(18, 479), PatternValue(23, 3));
  // 24 - 5 = 19 columns by 5 rows remain visible.
  EXPECT_EQ(CountColour(kBackground, 0, 0, 639, 479), 640 * 480 - 19 * 5);
}

// Damaged files of every kind: random header fields, huge and negative
// sizes, data offsets anywhere, truncated anywhere. Each must finish, close
// its file and leave it in place.
TEST_F(PictureTest, DamagedFilesNeverHangOrCrash) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20261222);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const int sizes[] = {-32768, -1, 0, 1, 7, 8, 9, 320, 640, 32767};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Bmp bmp = MakeBmp(pick(1, 40), pick(1, 20));
    switch (round % 4) {
      case 0:  // random header bytes
        for (int i = 0; i < 54; ++i) bmp.bytes[i] = static_cast<uint8_t>(pick(0, 255));
        break;
      case 1:  // extreme sizes
        Put16(bmp.bytes, 18, sizes[pick(0, 9)]);
        Put16(bmp.bytes, 22, sizes[pick(0, 9)]);
        break;
      case 2:  // the pixel data anywhere, even past the end
        Put16(bmp.bytes, 10, pick(0, 65535));
        // The range is wider than 16 bits on purpose of the test's reach: Put16 keeps the low
        // half, so 40000 reads back as -25536 when taken as signed.
        Put16(bmp.bytes, 18, pick(-40000, 40000));
        break;
      default:  // whatever, cut short
        for (int i = 0; i < 30; ++i)
          bmp.bytes[pick(0, static_cast<int>(bmp.bytes.size()) - 1)] =
              static_cast<uint8_t>(pick(0, 255));
        break;
    }
    // At least one byte is kept, because an empty file counts as missing and is deleted, which
    // would fail the check that the file still exists.
    bmp.bytes.resize(pick(1, static_cast<int>(bmp.bytes.size())));
    Write("DAMAGED.BMP", bmp.bytes);
    DrawPicture(static_cast<int16_t>(pick(0, 3)), "DAMAGED.BMP",
                static_cast<int16_t>(pick(-5, 300)), static_cast<int16_t>(pick(-700, 700)),
                static_cast<int16_t>(pick(-500, 500)));
    ASSERT_TRUE(NoFileOpen());
    ASSERT_TRUE(std::filesystem::exists(DrivePath("DAMAGED.BMP")));
  }
  // Damage is not reported: a file that can be opened and is not empty draws what it can without
  // an error.
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace quazmir
