// The console's own picture: the line map, the cycle of the sprite-0 hit,
// and a change of the board's arrangement or character bank in the
// middle of the frame.
#include "machine/picture/true_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/processor_access.h"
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

// The board's arrangement switched at line 100: the lines above read the
// table at $2400 as it was stored, those below the one it now repeats.
TEST_F(TruePictureTest, BoardChangesInMidFrameTakeEffectFromTheNextLine) {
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
  EXPECT_EQ(picture.entries[100][0], 0);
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

}  // namespace
}  // namespace quazmir
