// The console's own picture: the line map, the cycle of the sprite-0 hit,
// and a change of the board's arrangement or character bank in the
// middle of the frame.
#include "machine/picture/true_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "support/machine/video_fixture.h"

namespace quazmir {
namespace {

using test::VideoTest;

constexpr int32_t kNameTable0 = 0x2000;

TEST(TruePictureLines, LinesFollowTheDesignsFrame) {
  EXPECT_EQ(LineStartCycle(-1), 0);
  EXPECT_EQ(LineStartCycle(0), 114);  // 113 2/3
  EXPECT_EQ(LineStartCycle(1), 227);  // 227 1/3
  EXPECT_EQ(LineStartCycle(239), 27280);
  EXPECT_EQ(LineOfCycle(0), -1);
  EXPECT_EQ(LineOfCycle(113), -1);
  EXPECT_EQ(LineOfCycle(114), 0);
  EXPECT_EQ(LineOfCycle(226), 0);
  EXPECT_EQ(LineOfCycle(227), 1);
  EXPECT_EQ(LineOfCycle(27346), 239);
  EXPECT_EQ(DotOfCycle(114), 0);
  EXPECT_EQ(DotOfCycle(114 + 100), 300);
  EXPECT_EQ(CycleOfDot(0, 300), 214);
  EXPECT_EQ(DotOfCycle(CycleOfDot(40, 257)), 255);  // the cycle's first dot
}

// With the console's frame the lines are its own, from the frame's dot
// phase, and an odd frame with the picture on has no pre-render dot 340:
// the count that would fall on it falls on line 0's dot 0 instead. Every
// count maps to its line and dot and back, and line 241 dot 1 is where
// the vertical-blank flag rises.
class TruePictureConsoleLinesTest : public VideoTest {};

TEST_F(TruePictureConsoleLinesTest, LinesFollowTheConsolesFrame) {
  trueConsole = true;
  const struct {
    int16_t phase;
    bool shortFrame;
    int32_t lineZeroStart;  // the first count on line 0
    int32_t cycle;          // a count near the pre-render line's end
    int line;
    int dot;
  } cases[] = {
      {0, false, 114, 113, -1, 339},                             // dot 339; 114 is line 0 dot 1
      {1, false, 114, 113, -1, 340},                             // 3 x 113 + 1
      {2, false, 113, 113, 0, 0},                                // 341
      {0, true, 114, 113, -1, 339},  {1, true, 113, 113, 0, 0},  // 340 skipped: line 0 dot 0
      {2, true, 113, 112, -1, 338},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << c.phase << (c.shortFrame ? " short" : ""));
    consoleFrame.dotPhase = c.phase;
    consoleFrame.shortFrame = c.shortFrame;
    EXPECT_EQ(LineStartCycle(0), c.lineZeroStart);
    EXPECT_EQ(LineOfCycle(c.cycle), c.line);
    EXPECT_EQ(DotOfCycle(c.cycle), c.dot);
    EXPECT_EQ(LineOfCycle(c.lineZeroStart - 1), -1);
    for (int32_t cycle = 0; cycle < ConsoleFrameEndCycles(); ++cycle) {
      const int line = LineOfCycle(cycle);
      const int dot = DotOfCycle(cycle);
      ASSERT_GE(dot, 0) << cycle;
      ASSERT_LE(dot, kLastPictureDot) << cycle;
      ASSERT_EQ(CycleOfDot(line, dot), cycle) << cycle;
    }
    const int32_t rise = ConsoleVblankStartCycles() + 1;
    EXPECT_EQ(rise, CycleOfDot(241, 1));
    EXPECT_EQ(LineOfCycle(rise), 241);
    EXPECT_GE(DotOfCycle(rise), 1);
    EXPECT_LE(DotOfCycle(rise), 3);
    EXPECT_LT(LineOfCycle(rise - 1) * kDotsPerLine + DotOfCycle(rise - 1), 241 * kDotsPerLine + 1);
  }
}

class TruePictureTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    truePicture = true;
    PokeTile(0, 1, 0xFF, 0x00);  // solid, value 1
    PokeTile(0, 2, 0x0F, 0x00);  // the right half, value 1
  }
};

// Sprite 0 (a solid tile) over the background's tile 2 at the top left,
// whose left half is transparent: the flag comes at the first pixel where
// both are opaque, at its line's cycle, and not where a layer is off or
// hidden, nor in column 255 alone.
TEST_F(TruePictureTest, SpriteZeroHitComesAtTheCycleOfItsFirstPixel) {
  const struct {
    const char* name;
    int32_t mask;
    uint8_t spriteX;
    uint8_t backgroundTile;
    int32_t cycle;  // kNoPictureFlag: no hit
  } cases[] = {
      {"over the opaque half", 0x1E, 0, 2, LineStartCycle(40) + (4 + 1) / 3},
      {"over a solid tile", 0x1E, 16, 1, LineStartCycle(40) + (16 + 1) / 3},
      {"background off", 0x16, 16, 1, kNoPictureFlag},
      {"sprites off", 0x0E, 16, 1, kNoPictureFlag},
      {"background hidden on the left", 0x1C, 4, 1, LineStartCycle(40) + (8 + 1) / 3},
      {"sprites hidden on the left", 0x1A, 4, 1, LineStartCycle(40) + (8 + 1) / 3},
      {"column 255 only", 0x1E, 255, 1, kNoPictureFlag},
      {"over the transparent tile", 0x1E, 16, 0, kNoPictureFlag},
  };
  for (const auto& c : cases) {
    ppu = {};
    ppu.mask = c.mask;
    // Row 5 of tiles (lines 40-47); the sprite's top row is Y + 1.
    PokeRun(StoreFile::PictureMemory, kNameTable0 + 5 * 32,
            std::vector<uint8_t>(32, c.backgroundTile));
    PokeSprite(0, 39, 1, 0x00, c.spriteX);
    BeginPictureFrame();
    EXPECT_EQ(pictureFrame.spriteZeroCycle, c.cycle) << c.name;
    // The flag is set by the first pass at or past its cycle.
    machineClock.cycles = c.cycle - 1;
    UpdatePictureFlags();
    EXPECT_EQ(ppu.status & kSpriteZeroFlag, 0) << c.name;
    if (c.cycle != kNoPictureFlag) {
      machineClock.cycles = c.cycle;
      UpdatePictureFlags();
      EXPECT_EQ(ppu.status & kSpriteZeroFlag, kSpriteZeroFlag) << c.name;
    }
  }
}

// The board's arrangement switched at dot 30 of line 100: the tiles
// fetched before read the table at $2400 as it was stored, those fetched
// after (from pixel 48 on) the one it now repeats.
TEST_F(TruePictureTest, BoardChangesInMidFrameTakeEffectFromTheNextTileFetched) {
  board.mirroring = kMirrorVertical;
  PokeRun(StoreFile::PictureMemory, kNameTable0, std::vector<uint8_t>(960, 1));
  ppu.mask = 0x0A;
  ppu.control = 0x01;  // the table at $2400
  ppu.t = 0x0400;
  BeginPictureFrame();
  machineClock.cycles = LineStartCycle(100) + 10;
  board.mirroring = kMirrorSingleLower;
  RecordBoardPictureChange();
  board.mirroring = kMirrorVertical;  // as a later write might leave it
  TruePicture picture{};
  BuildTruePicture(picture);
  EXPECT_EQ(picture.entries[100][47], 0);
  EXPECT_EQ(picture.entries[100][48], 1);
  EXPECT_EQ(picture.entries[101][0], 1);
  EXPECT_EQ(picture.entries[239][255], 1);
  EXPECT_EQ(board.mirroring, kMirrorVertical);  // the board's own is left alone
}

// A CNROM's character bank switched by the processor at dot 30 of line
// 100: the write joins the frame's changes with the pattern slots of its
// time, and every tile fetched after it (from the one fetched at dot 37,
// pixels 48-55) shows bank 1's pattern.
TEST_F(TruePictureTest, ACharacterBankSwitchedInMidFrameSplitsThePicture) {
  CartridgeHeader header{};
  header.mapper = 3;
  header.programRomSize = 2 * kProgramBankSize;
  header.characterRomSize = 2 * kCharacterBankSize;
  SelectBoard(header);
  constexpr int32_t kBank0Tile1 = kSwitchedCharacterBase + 16;
  constexpr int32_t kBank1Tile1 = kSwitchedCharacterBase + kCharacterBankSize + 16;
  PokeRun(StoreFile::PictureMemory, kBank0Tile1, std::vector<uint8_t>(8, 0xFF));      // value 1
  PokeRun(StoreFile::PictureMemory, kBank1Tile1 + 8, std::vector<uint8_t>(8, 0xFF));  // value 2
  PokeRun(StoreFile::PictureMemory, kNameTable0, std::vector<uint8_t>(960, 1));
  ppu.mask = 0x0A;
  BeginPictureFrame();
  machineClock.cycles = LineStartCycle(100) + 10;
  int32_t at = 0x8000;
  CpuWrite(at, 1);
  EXPECT_EQ(pictureFrame.changeCount, 1);
  TruePicture picture{};
  BuildTruePicture(picture);
  EXPECT_EQ(picture.entries[0][0], 1);
  EXPECT_EQ(picture.entries[100][47], 1);
  EXPECT_EQ(picture.entries[100][48], 2);
  EXPECT_EQ(picture.entries[101][0], 2);
  EXPECT_EQ(picture.entries[239][255], 2);
  EXPECT_EQ(board.patternOffset[0], kSwitchedCharacterBase + kCharacterBankSize);
}

// The registers written through the bus at a line's dot, as the
// processor would write them.
class TruePictureDotTest : public TruePictureTest {
 protected:
  static void WriteAt(int line, int dot, int32_t address, int16_t value) {
    machineClock.cycles = CycleOfDot(line, dot);
    BusWrite(address, value);
  }
  static TruePicture Build() {
    TruePicture picture{};
    BuildTruePicture(picture);
    return picture;
  }
  // Name table 0's row of tiles filled with one tile.
  static void FillRow(int row, uint8_t tile) {
    PokeRun(StoreFile::PictureMemory, kNameTable0 + 32 * row, std::vector<uint8_t>(32, tile));
  }
};

// A $2006 pair sets v at once: written before dot 256 the row's fine Y
// steps at that dot, so the line below shows the row's second line and
// the row ends a line sooner; after it, the row starts whole.
TEST_F(TruePictureDotTest, AnAddressPairBeforeDot256SkipsTheRowsFirstLine) {
  for (const int dot : {120, 300}) {
    SCOPED_TRACE(dot);
    ppu = {};
    pictureFrame = {};
    FillRow(10, 1);  // lines 80-87 unscrolled
    ppu.mask = 0x0A;
    BeginPictureFrame();
    WriteAt(40, dot - 12, 0x2006, 0x01);
    WriteAt(40, dot, 0x2006, 0x40);  // coarse Y 10, fine Y 0
    const TruePicture picture = Build();
    EXPECT_EQ(picture.entries[40][0], 0);
    EXPECT_EQ(picture.entries[41][0], 1);
    EXPECT_EQ(picture.entries[47][0], 1);
    EXPECT_EQ(picture.entries[48][0], dot < 256 ? 0 : 1);
  }
}

// A $2005 first write after dot 257: the next line has the new fine X
// with the old coarse X, the one after both. Before dot 257 the next line
// has both, and the rest of the written line the new fine X.
TEST_F(TruePictureDotTest, AHorizontalScrollAfterDot257ReachesTheLineAfterNext) {
  const struct {
    int dot;
    int line50;  // where the column (tile column 4) starts on lines 50-52
    int line51;
    int line52;
  } cases[] = {
      {300, 32, 29, 13},
      {24, 29, 13, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dot);
    ppu = {};
    pictureFrame = {};
    for (int row = 0; row < 30; ++row)
      Poke(StoreFile::PictureMemory, kNameTable0 + 32 * row + 4, {1});
    ppu.mask = 0x0A;
    BeginPictureFrame();
    WriteAt(50, c.dot, 0x2005, 2 * 8 + 3);  // coarse X 2, fine X 3
    WriteAt(50, c.dot + 6, 0x2005, 0);
    const TruePicture picture = Build();
    for (const auto& [line, first] :
         {std::pair{50, c.line50}, std::pair{51, c.line51}, std::pair{52, c.line52}}) {
      EXPECT_EQ(picture.entries[line][first - 1], 0) << line;
      EXPECT_EQ(picture.entries[line][first], 1) << line;
      EXPECT_EQ(picture.entries[line][first + 7], 1) << line;
      EXPECT_EQ(picture.entries[line][first + 8], 0) << line;
    }
  }
}

// $2000's bits written at dot 100 of line 50: the horizontal name table
// bit reaches line 51, the vertical one waits for the next frame, the
// background's table is taken from the next tile fetched.
TEST_F(TruePictureDotTest, ControlBitsWrittenInMidFrameTakeEffectWhereTheConsoleTakesThem) {
  PokeTile(0x1000, 1, 0x00, 0xFF);  // tile 1 of $1000: value 2
  const struct {
    const char* name;
    int16_t mirroring;
    int16_t control;
    uint8_t line50Pixel200;
    uint8_t line51;
  } cases[] = {
      {"horizontal table", kMirrorVertical, 0x01, 1, 0},
      {"vertical table", kMirrorHorizontal, 0x02, 1, 1},
      {"background table", kMirrorVertical, 0x10, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ppu = {};
    pictureFrame = {};
    board.mirroring = c.mirroring;
    PokeRun(StoreFile::PictureMemory, kNameTable0, std::vector<uint8_t>(960, 1));
    PokeRun(StoreFile::PictureMemory, kNameTable0 + 0x400, std::vector<uint8_t>(960, 0));
    PokeRun(StoreFile::PictureMemory, kNameTable0 + 0x800, std::vector<uint8_t>(960, 0));
    ppu.mask = 0x0A;
    BeginPictureFrame();
    WriteAt(50, 100, 0x2000, c.control);
    const TruePicture picture = Build();
    EXPECT_EQ(picture.entries[50][0], 1);
    EXPECT_EQ(picture.entries[50][200], c.line50Pixel200);
    EXPECT_EQ(picture.entries[51][0], c.line51);
    EXPECT_EQ(picture.entries[239][0], c.line51);
  }
}

// The picture switched off from dot 240 to dot 300 of line 60: the
// pixels after dot 240 show the backdrop, and with no step of fine Y at
// dot 256 line 61 draws line 60's row of the tile again. Off only after
// dot 257, line 61 is as it would be.
TEST_F(TruePictureDotTest, TheStepsFollowTheMaskAtDot256) {
  PokeRun(StoreFile::PictureMemory, 16 * 3 + 4, {0xFF});  // tile 3: only its row 4
  for (const auto& [off, line61] : {std::pair{240, 1}, std::pair{260, 0}}) {
    SCOPED_TRACE(off);
    ppu = {};
    pictureFrame = {};
    FillRow(7, 3);  // row 4 of the tile on line 60
    ppu.mask = 0x0A;
    BeginPictureFrame();
    WriteAt(60, off, 0x2001, 0x00);
    WriteAt(60, 300, 0x2001, 0x0A);
    const TruePicture picture = Build();
    EXPECT_EQ(picture.entries[60][0], 1);
    EXPECT_EQ(picture.entries[60][250], off < 250 ? 0 : 1);
    EXPECT_EQ(picture.entries[61][0], line61);
    EXPECT_EQ(picture.entries[62][0], 0);
  }
}

// Within a line: with the picture off and v in the palette the dots
// show that entry; a palette write shows from the next pixel; greyscale
// and emphasis come with the mask of the pixel's dot.
TEST_F(TruePictureDotTest, PaletteAndMaskChangesShowFromTheirDot) {
  PokeRun(StoreFile::PictureMemory, kNameTable0, std::vector<uint8_t>(960, 1));
  Poke(StoreFile::PictureMemory, kPictureIsPalette, {0x0F, 0x16, 0x00, 0x00, 0x00, 0x2A});
  ppu.mask = 0x0A;
  BeginPictureFrame();
  // Line 20: palette entry 1 written at dot 150 (the picture on).
  ppu.vramAddress = kPictureIsPalette + 1;
  WriteAt(20, 150, 0x2007, 0x21);
  // Line 30: greyscale from dot 60, emphasis of all three from dot 120.
  WriteAt(30, 60, 0x2001, 0x0B);
  WriteAt(30, 120, 0x2001, 0xEB);
  // Line 40: the picture off at dot 30, v at $3F05 from dot 90.
  WriteAt(40, 30, 0x2001, 0x00);
  WriteAt(40, 84, 0x2006, 0x3F);
  WriteAt(40, 90, 0x2006, 0x05);
  const TruePicture picture = Build();
  EXPECT_EQ(picture.colours[19][200], 0x16);
  EXPECT_EQ(picture.colours[20][149], 0x16);
  EXPECT_EQ(picture.colours[20][150], 0x21);
  EXPECT_EQ(picture.colours[21][0], 0x21);
  EXPECT_EQ(picture.colours[30][58], 0x21);
  EXPECT_EQ(picture.colours[30][60], 0x20);
  EXPECT_EQ(picture.colours[30][120], 0x20 | 7 << 6);
  EXPECT_EQ(picture.colours[40][28], 0x20 | 7 << 6);
  EXPECT_EQ(picture.colours[40][30], 0x0F);  // the backdrop
  EXPECT_EQ(picture.entries[40][90], 5);
  EXPECT_EQ(picture.colours[40][90], 0x2A);
  EXPECT_EQ(picture.colours[239][255], 0x2A);
  // v follows the $2007 address, for a next frame that starts off.
  ppu.inVblank = -1;
  WriteAt(241, 10, 0x2007, 0x30);
  EXPECT_EQ(ppu.v, kPictureIsPalette + 6);
}

// The flag is seen by a $2002 read from the cycle of its dot, and the
// overflow flag comes where the search of the line above meets the
// ninth sprite.
TEST_F(TruePictureDotTest, FlagsAreSeenFromTheirDot) {
  PokeRun(StoreFile::PictureMemory, kNameTable0 + 5 * 32, std::vector<uint8_t>(32, 1));
  PokeRun(StoreFile::SpriteMemory, 0, std::vector<uint8_t>(256, 0xF0));
  for (int s = 0; s < 9; ++s) PokeSprite(s, 39, 1, 0x00, static_cast<uint8_t>(100 + 8 * s));
  ppu.mask = 0x1E;
  BeginPictureFrame();
  const int32_t hit = CycleOfDot(40, 101);
  EXPECT_EQ(pictureFrame.spriteZeroCycle, hit);
  EXPECT_EQ(pictureFrame.overflowCycle, CycleOfDot(39, 65 + 2 * 8 + 6 * 8));
  int32_t status = 0x2002;
  machineClock.cycles = hit - 1;
  EXPECT_EQ(BusRead(status) & kSpriteZeroFlag, 0);
  machineClock.cycles = hit;
  EXPECT_EQ(BusRead(status) & (kSpriteZeroFlag | kSpriteOverflowFlag),
            kSpriteZeroFlag | kSpriteOverflowFlag);
}

// Emphasis shows as the nearest console colour to the dimmed one: none
// keeps the colour, red emphasis turns white reddish, all three leave a
// grey darker than white, black stays black.
TEST(TruePictureColours, EmphasisTakesTheNearestConsoleColour) {
  for (int c = 0; c < 64; ++c) EXPECT_EQ(EmphasisedColour(static_cast<uint16_t>(c)), c);
  const ConsoleColour& reddish = ConsolePalette[EmphasisedColour(0x30 | 1 << 6) + 1];
  EXPECT_GT(reddish.red, reddish.green);
  EXPECT_GT(reddish.red, reddish.blue);
  const uint8_t grey = EmphasisedColour(0x30 | 7 << 6);
  EXPECT_NE(grey, 0x30);
  EXPECT_NE(grey, 0x20);
  EXPECT_EQ(ConsolePalette[grey + 1].red, ConsolePalette[grey + 1].blue);
  EXPECT_EQ(ConsolePalette[EmphasisedColour(0x0F | 5 << 6) + 1].red, 0);
}

}  // namespace
}  // namespace quazmir
