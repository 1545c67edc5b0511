#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/golden.h"

namespace quazmir {
namespace {

using test::PixelAt;
using test::Rgb;

void WriteIndexed(uint16_t indexPort, uint8_t index, uint8_t value) {
  OutPort(indexPort, index);
  OutPort(indexPort + 1, value);
}

// The console screen set up by hand, register by register, as the program
// does it: 320x240, unchained, two pages, page 1 (start address 4F00h) shown.
void EnterConsoleModeByHand() {
  SetVideoMode(VideoMode::Mode13h);
  WriteIndexed(0x3C4, 0x04, 0x06);
  WriteIndexed(0x3C4, 0x02, 0x0F);
  ClearScreen();
  WriteIndexed(0x3C4, 0x00, 0x01);
  OutPort(0x3C2, 0xE3);
  WriteIndexed(0x3C4, 0x00, 0x03);
  OutPort(0x3D4, 0x11);
  OutPort(0x3D5, InPort(0x3D5) & 0x7F);
  const uint8_t crtc[][2] = {
      {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
      {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}, {0x0C, 0x4F},
  };
  for (const auto& reg : crtc) WriteIndexed(0x3D4, reg[0], reg[1]);
}

// A CRTC write past the protection of indexes 0 to 7.
void WriteCrtcUnprotected(uint8_t index, uint8_t value) {
  OutPort(0x3D4, 0x11);
  const uint8_t retraceEnd = InPort(0x3D5);
  OutPort(0x3D5, retraceEnd & 0x7F);
  WriteIndexed(0x3D4, index, value);
  WriteIndexed(0x3D4, 0x11, retraceEnd);
}

// DAC entry k gets red k mod 64, green k div 4 and blue 63, so every shown
// entry can be told from the picture and none of them is black.
void LoadTellTalePalette() {
  OutPort(0x3C8, 0);
  for (int entry = 0; entry < 256; ++entry) {
    OutPort(0x3C9, entry & 63);
    OutPort(0x3C9, static_cast<uint8_t>(entry >> 2));
    OutPort(0x3C9, 63);
  }
}

// The DAC entry a picture pixel shows (-1 for black, shown outside the
// display area).
int EntryAt(const ShownPicture& picture, int x, int y) {
  const Rgb rgb = PixelAt(picture, x, y);
  if (rgb == Rgb{0, 0, 0}) return -1;
  return ((rgb.g >> 2) << 2) | ((rgb.r >> 2) & 3);
}

uint8_t PatternByte(int plane, int offset) {
  return static_cast<uint8_t>(plane * 61 + offset * 7 + (offset >> 8) + 1);
}

// Every byte of every plane gets its own value through the map mask.
void FillPlanesWithPattern() {
  for (int plane = 0; plane < 4; ++plane) {
    WriteIndexed(0x3C4, 0x02, static_cast<uint8_t>(1 << plane));
    for (int offset = 0; offset < 65536; ++offset) {
      PokeVideo(0xA000, static_cast<uint16_t>(offset), PatternByte(plane, offset));
    }
  }
}

using VgaScanoutTest = test::QuazmirTest;

TEST_F(VgaScanoutTest, AConsolePatternWrittenByHandIsShownAtItsPixels) {
  EnterConsoleModeByHand();
  LoadTellTalePalette();
  // A pattern on page 1 (shown) and a different one on page 0, one pixel at
  // a time through the map mask, as the frame renderer writes them.
  struct Dot {
    int x, y;
    uint8_t colour;
  };
  const Dot dots[] = {{0, 0, 1},   {1, 0, 2},   {2, 0, 3},     {3, 0, 4},    {4, 0, 5},
                      {319, 0, 6}, {0, 239, 7}, {319, 239, 8}, {161, 120, 9}};
  for (const Dot& dot : dots) {
    WriteIndexed(0x3C4, 0x02, static_cast<uint8_t>(1 << (dot.x % 4)));
    PokeVideo(0xA4F0, static_cast<uint16_t>(80 * dot.y + dot.x / 4), dot.colour);
    PokeVideo(0xA000, static_cast<uint16_t>(80 * dot.y + dot.x / 4),
              static_cast<uint8_t>(dot.colour + 100));
  }
  ShownPicture picture = CaptureShownPicture();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  for (const Dot& dot : dots) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(EntryAt(picture, 2 * dot.x + dx, 2 * dot.y + dy), dot.colour)
            << "pixel " << dot.x << "," << dot.y;
      }
    }
  }
  EXPECT_EQ(EntryAt(picture, 10, 0), 0);  // pixel 5: page 1 cleared
  EXPECT_EQ(EntryAt(picture, 320, 240),
            0);  // pixel (160, 120) shares the byte offset, not the plane
  // Start address high 0 shows page 0.
  WriteIndexed(0x3D4, 0x0C, 0x00);
  picture = CaptureShownPicture();
  for (const Dot& dot : dots)
    EXPECT_EQ(EntryAt(picture, 2 * dot.x + 1, 2 * dot.y + 1), dot.colour + 100);
}

// With every plane byte telling where it is, each register's effect shows
// in the whole picture: for each picture pixel the plane and offset it must
// come from.
struct ScanCase {
  const char* name;
  std::function<void()> change;
  // The plane byte shown at console pixel (px, line), or -1 for black.
  std::function<int(int px, int line)> expected;
  int dotsPerPixel = 2;
};

int ShownByte(int plane, int offset) { return PatternByte(plane, offset & 0xFFFF); }

int Console(int px, int line, int start, int pitch, int linesPerRow) {
  return ShownByte(px % 4, start + pitch * (line / linesPerRow) + px / 4);
}

TEST_F(VgaScanoutTest, ThePictureIsDecodedFromTheRegisters) {
  const ScanCase cases[] = {
      {"as set", [] {}, [](int px, int line) { return Console(px, line, 20224, 80, 2); }},
      {"start address high 0", [] { WriteIndexed(0x3D4, 0x0C, 0x00); },
       [](int px, int line) { return Console(px, line, 0, 80, 2); }},
      {"start address low 10h", [] { WriteIndexed(0x3D4, 0x0D, 0x10); },
       [](int px, int line) { return Console(px, line, 20224 + 16, 80, 2); }},
      {"offset 50h", [] { WriteIndexed(0x3D4, 0x13, 0x50); },
       [](int px, int line) { return Console(px, line, 20224, 160, 2); }},
      {"maximum scan line 40h", [] { WriteIndexed(0x3D4, 0x09, 0x40); },
       [](int px, int line) { return Console(px, line, 20224, 80, 1); }},
      {"maximum scan line 43h", [] { WriteIndexed(0x3D4, 0x09, 0x43); },
       [](int px, int line) { return Console(px, line, 20224, 80, 4); }},
      {"double scanning", [] { WriteIndexed(0x3D4, 0x09, 0xC0); },
       [](int px, int line) { return Console(px, line, 20224, 80, 2); }},
      {"vertical display end 8Fh", [] { WriteIndexed(0x3D4, 0x12, 0x8F); },
       [](int px, int line) { return line < 400 ? Console(px, line, 20224, 80, 2) : -1; }},
      {"overflow bit 8 cleared", [] { WriteCrtcUnprotected(0x07, 0x3C); },
       [](int px, int line) { return line < 224 ? Console(px, line, 20224, 80, 2) : -1; }},
      {"horizontal display end 27h", [] { WriteCrtcUnprotected(0x01, 0x27); },
       [](int px, int line) { return px < 160 ? Console(px, line, 20224, 80, 2) : -1; }},
      {"doubleword addressing", [] { WriteIndexed(0x3D4, 0x14, 0x40); },
       [](int px, int line) {
         const int address = 20224 + 80 * (line / 2) + px / 4;
         return ShownByte(px % 4, (address << 2) | ((address >> 12) & 3));
       }},
      {"word addressing", [] { WriteIndexed(0x3D4, 0x17, 0xA3); },
       [](int px, int line) {
         const int address = 20224 + 80 * (line / 2) + px / 4;
         return ShownByte(px % 4, (address << 1) | ((address >> 15) & 1));
       }},
      {"line compare 99",
       [] {
         WriteIndexed(0x3D4, 0x18, 99);
         WriteIndexed(0x3D4, 0x07, 0x2E);  // line compare bit 8 stays writable
         WriteIndexed(0x3D4, 0x09, 0x01);
       },
       [](int px, int line) {
         return line <= 99 ? Console(px, line, 20224, 80, 2) : Console(px, line - 100, 0, 80, 2);
       }},
      {"screen off", [] { WriteIndexed(0x3C4, 0x01, 0x21); }, [](int, int) { return -1; }},
  };
  EnterConsoleModeByHand();
  LoadTellTalePalette();
  FillPlanesWithPattern();
  for (const ScanCase& c : cases) {
    EnterConsoleModeByHand();  // the mode set clears the planes; the DAC is kept below
    LoadTellTalePalette();
    FillPlanesWithPattern();
    c.change();
    const ShownPicture picture = CaptureShownPicture();
    int mismatches = 0;
    for (int line = 0; line < 480 && mismatches < 3; ++line) {
      for (int x = 0; x < 640 && mismatches < 3; ++x) {
        const int want = c.expected(x / c.dotsPerPixel, line);
        const int got = EntryAt(picture, x, line);
        if (got != want) {
          ++mismatches;
          ADD_FAILURE() << c.name << ": at " << x << "," << line << " entry " << got
                        << ", expected " << want;
        }
      }
    }
  }
}

TEST_F(VgaScanoutTest, Mode13hAsSetShows320x200Chained) {
  SetVideoMode(VideoMode::Mode13h);
  LoadTellTalePalette();
  PokeVideo(0xA000, 0, 10);
  PokeVideo(0xA000, 1, 11);
  PokeVideo(0xA000, 320 * 199 + 319, 12);
  const ShownPicture picture = CaptureShownPicture();
  EXPECT_EQ(EntryAt(picture, 0, 1), 10);
  EXPECT_EQ(EntryAt(picture, 3, 1), 11);
  EXPECT_EQ(EntryAt(picture, 4, 0), 0);
  EXPECT_EQ(EntryAt(picture, 639, 399), 12);
  EXPECT_EQ(EntryAt(picture, 639, 400), -1);  // 400 display lines
}

TEST_F(VgaScanoutTest, The640x480ModeShowsColourIThroughDacEntryI) {
  SetVideoMode(VideoMode::Vga640x480);
  SetPixel(0, 0, 4);
  SetPixel(639, 479, 15);
  SetPixel(9, 3, 9);
  ShownPicture picture = CaptureShownPicture();
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgb{170, 0, 0}));
  EXPECT_EQ(PixelAt(picture, 639, 479), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(picture, 9, 3), (Rgb{85, 85, 255}));
  EXPECT_EQ(PixelAt(picture, 1, 0), (Rgb{0, 0, 0}));
  // Six-bit values widen as (v << 2) | (v >> 4).
  OutPort(0x3C8, 4);
  OutPort(0x3C9, 1);
  OutPort(0x3C9, 38);
  OutPort(0x3C9, 16);
  picture = CaptureShownPicture();
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgb{4, 154, 65}));
}

TEST_F(VgaScanoutTest, TextModeIsDrawnAt640x400WithTheBuiltInGlyphs) {
  SetVideoMode(VideoMode::Text80x25);
  PrintText("QUAZMIR text mode 80x25");
  SetTextColour(14);
  PrintText("Yellow: 0123456789 !\"#$%&'()*+,-./ <=>?@ [\\]^_`{|}~");
  for (int code = 0; code < 256; ++code) {
    SetTextColour(code % 15 + 1);
    const char c = static_cast<char>(code);
    PrintText(std::string_view(&c, 1), false);
  }
  // Blue paper from a raw attribute byte written through the text window.
  OutPort(0x3C4, 0x02);
  OutPort(0x3C5, 0x03);
  PokeVideo(0xB800, 2 * (24 * 80), 'Z');
  PokeVideo(0xB800, 2 * (24 * 80) + 1, 0x1F);
  const ShownPicture picture = CaptureShownPicture();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  EXPECT_EQ(PixelAt(picture, 0, 24 * 16), (Rgb{0, 0, 170}));
  EXPECT_TRUE(test::MatchesGolden(picture, "platform_text_mode"));
}

TEST_F(VgaScanoutTest, The640x480ScreenPrintsWithTheBuiltInGlyphs) {
  SetVideoMode(VideoMode::Vga640x480);
  FillBox(0, 0, 639, 479, 1);
  DrawLine(0, 479, 639, 0, 14);
  SetTextColour(15);
  PrintText("Type the drive/directory path to this program or type EXIT to exit: ", false);
  SetTextColour(10);
  PrintText("C:\\QUAZMIR");
  SetTextColour(12);
  PrintText(kInvalidDriveMessage);
  EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "platform_640x480_text"));
}

// The window takes the picture only when the change count has moved, so
// every step that changes what is shown must move it; steps that cannot
// change it (drawing into the hidden page among them) leave it alone, so an
// idle program, or one drawing its next page, costs no captures.
TEST_F(VgaScanoutTest, TheChangeCountMovesWhenThePictureCanHaveChanged) {
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changesPicture;
  };
  const Step steps[] = {
      {"mode 13h set", [] { SetVideoMode(VideoMode::Mode13h); }, true},
      {"chained video byte", [] { PokeVideo(0xA000, 321, 40); }, true},
      {"map mask", [] { WriteIndexed(0x3C4, 0x02, 0x01); }, false},
      {"memory mode", [] { WriteIndexed(0x3C4, 0x04, 0x06); }, false},
      {"unchained video byte", [] { PokeVideo(0xA000, 4, 41); }, true},
      {"screen off", [] { WriteIndexed(0x3C4, 0x01, 0x21); }, true},
      {"screen on", [] { WriteIndexed(0x3C4, 0x01, 0x01); }, true},
      {"maximum scan line", [] { WriteIndexed(0x3D4, 0x09, 0x43); }, true},
      {"red and green only",
       [] {
         OutPort(0x3C8, 41);
         OutPort(0x3C9, 63);
         OutPort(0x3C9, 0);
       },
       false},
      {"blue completes the entry", [] { OutPort(0x3C9, 20); }, true},
      {"byte addressing",
       [] {
         WriteIndexed(0x3D4, 0x14, 0x00);
         WriteIndexed(0x3D4, 0x17, 0xE3);
       },
       true},
      // 50 rows of 80 bytes are shown: offset 4F00h is the hidden page.
      {"a byte below the shown rows", [] { PokeVideo(0xA4F0, 0, 42); }, false},
      {"a byte on the shown rows", [] { PokeVideo(0xA000, 8, 42); }, true},
      {"no plane enabled",
       [] {
         WriteIndexed(0x3C4, 0x02, 0x00);
         PokeVideo(0xA000, 12, 43);
         WriteIndexed(0x3C4, 0x02, 0x01);
       },
       false},
      {"register and status reads",
       [] {
         OutPort(0x3D4, 0x09);
         InPort(0x3D5);
         InPort(0x3DA);
         InPort(0x3DA);
         OutPort(0x3C7, 41);
         InPort(0x3C9);
       },
       false},
      {"a byte outside the window", [] { PokeVideo(0xB000, 0, 42); }, false},
      {"mode 13h clear", [] { ClearScreen(); }, true},
      {"start address", [] { WriteIndexed(0x3D4, 0x0C, 0x01); }, true},
      {"640x480 mode set", [] { SetVideoMode(VideoMode::Vga640x480); }, true},
      {"pixel", [] { SetPixel(10, 10, 4); }, true},
      {"pixel off the screen", [] { SetPixel(-1, 10, 4); }, false},
      {"line", [] { DrawLine(0, 20, 100, 30, 5); }, true},
      {"box", [] { FillBox(50, 50, 60, 60, 6); }, true},
      {"printed text", [] { PrintText("QUAZMIR"); }, true},
      {"text colour", [] { SetTextColour(3); }, false},
      {"640x480 clear", [] { ClearScreen(); }, true},
      {"text mode set", [] { SetVideoMode(VideoMode::Text80x25); }, true},
      {"text mode print", [] { PrintText("QUAZMIR"); }, true},
      {"text mode clear", [] { ClearScreen(); }, true},
  };
  ShownPicture before = CaptureShownPicture();
  for (const Step& step : steps) {
    const uint64_t count = DisplayChangeCount();
    step.run();
    ShownPicture after = CaptureShownPicture();
    if (step.changesPicture) {
      EXPECT_NE(DisplayChangeCount(), count) << step.what;
    } else {
      EXPECT_EQ(after.rgb, before.rgb) << step.what << " should not change the picture";
      EXPECT_EQ(DisplayChangeCount(), count) << step.what;
    }
    if (after.rgb != before.rgb) {
      EXPECT_NE(DisplayChangeCount(), count) << step.what << " changed the picture";
    }
    before = std::move(after);
  }
  const uint64_t count = DisplayChangeCount();
  ResetDisplay();
  EXPECT_NE(DisplayChangeCount(), count) << "a reset changes the picture and moves on the count";
}

TEST_F(VgaScanoutTest, SavePngWritesThePictureAsRgb) {
  SetVideoMode(VideoMode::Vga640x480);
  FillBox(100, 50, 200, 60, 12);
  const ShownPicture picture = CaptureShownPicture();
  const std::string path = DrivePath("shot.png").string();
  ASSERT_TRUE(SavePng(picture, path));
  ShownPicture loaded;
  ASSERT_TRUE(test::LoadPng(path, loaded));
  EXPECT_EQ(loaded.width, 640);
  EXPECT_EQ(loaded.height, 480);
  EXPECT_EQ(loaded.rgb, picture.rgb);
  EXPECT_FALSE(SavePng(picture, DrivePath("no/such/folder/shot.png").string()));
}

}  // namespace
}  // namespace quazmir
