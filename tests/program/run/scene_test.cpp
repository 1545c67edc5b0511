// Tests machine/picture/renderer.cpp on a whole cartridge, through the run loop and frame step.
// Runs the scene cartridge tests/roms/video_scene.s on the console screen
// and compares what the display shows with the reference picture.
#include <gtest/gtest.h>

#include <vector>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "program/run/run_loop.h"
#include "support/machine/board_image.h"
#include "support/machine/video_fixture.h"
#include "support/platform/golden.h"

namespace quazmir::test {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kProgramRomSize = 32768;
constexpr size_t kCharacterRomSize = 8192;
constexpr int32_t kSetupDone = 0x10;

class SceneTest : public VideoTest {
 protected:
  // The cartridge copied into the store as the loader would: program ROM,
  // character ROM and the header's mirroring.
  void PlaceCartridge(const std::string& path) {
    const std::vector<uint8_t> image = test::ReadHostFile(path);
    ASSERT_FALSE(image.empty()) << path;
    ASSERT_GE(image.size(), kHeaderSize + kProgramRomSize + kCharacterRomSize);
    WriteStore(StoreFile::ProgramRom, 0x8000,
               std::span<const uint8_t>(image.data() + kHeaderSize, kProgramRomSize));
    WriteStore(
        StoreFile::PictureMemory, 0,
        std::span<const uint8_t>(image.data() + kHeaderSize + kProgramRomSize, kCharacterRomSize));
    board.mirroring = image[6] & 1;
  }

  // A fresh machine whose store stays in this test's own drive C, which
  // the reset would put back at the default that other tests share.
  void Restart() {
    CloseStoreFiles();
    ResetTestState();
    SetDriveCRoot(driveC_.string());
    OpenStoreFiles();
  }

  // A scene cartridge's scene (the byte at $FF) set up and run three
  // frames on.
  void RunScene(const char* rom, uint8_t scene, bool option) {
    constexpr int32_t kSceneNumber = 0xFF;
    Restart();
    PlaceCartridge(RomPath(rom));
    truePicture = option;
    WriteStore(StoreFile::WorkRam, kSceneNumber, scene);
    RunSetUp();
    for (int frame = 0; frame < 3; ++frame) RunFrame();
  }

  // From the reset to the end of the frame where the cartridge's set-up
  // is done.
  void RunSetUp() {
    WriteStore(StoreFile::WorkRam, kSetupDone, 0);  // the store outlives the reset
    EnterConsoleScreen();
    ResetProcessor();
    for (int frame = 0; frame < 10 && ReadStore(StoreFile::WorkRam, kSetupDone) == 0; ++frame)
      RunFrame();
    ASSERT_EQ(ReadStore(StoreFile::WorkRam, kSetupDone), 1);
  }

  // Runs to the next frame end; the page shown then was drawn from the
  // state the processor had left.
  void RunFrame() {
    int32_t frame = cpu.frameCount;
    for (int pass = 0; pass < 100000 && cpu.frameCount == frame; ++pass) ProcessorPass();
    ASSERT_EQ(cpu.frameCount, frame + 1);
  }
};

TEST_F(SceneTest, SceneMatchesTheReferencePicture) {
  PlaceCartridge(RomPath("video_scene"));
  EnterConsoleScreen();
  ResetProcessor();
  for (int frame = 0; frame < 10 && ReadStore(StoreFile::WorkRam, kSetupDone) == 0; ++frame)
    RunFrame();
  ASSERT_EQ(ReadStore(StoreFile::WorkRam, kSetupDone), 1);
  // Each interrupt puts the next emphasis bit into the mask.
  while (ppu.mask != 0x38) RunFrame();
  EXPECT_TRUE(MatchesGolden(CaptureShownPicture(), "video_scene"));

  struct Fill {
    int32_t mask;
    uint8_t colour;
  };
  for (Fill fill : std::vector<Fill>{{0x58, 67}, {0x98, 68}, {0x18, 65}}) {
    RunFrame();
    ASSERT_EQ(ppu.mask, fill.mask);
    EXPECT_EQ(ShownPixel(0, 0), fill.colour) << fill.mask;
    EXPECT_EQ(ShownPixel(319, 239), fill.colour) << fill.mask;
  }
}

// The scenes of tests/roms/true_picture_scenes.s, each drawn with the
// console's own picture and with the designed one; every reference was made
// once and looked at. The designed pictures show what the option changes:
// 8x8 sprites, later sprites in front, the backdrop as stored at $3F00, no
// hidden columns, all ten sprites on a line, one scroll for the whole
// frame, no greyscale and no emphasis but the border's fill.
TEST_F(SceneTest, TruePictureScenesMatchTheirReferencePictures) {
  constexpr int32_t kStatusAtVblank = 0x11;
  const struct {
    const char* name;
    uint8_t scene;
  } scenes[] = {
      {"tall_sprites", 0},  {"sprite_priority", 1},      {"backdrop_mirror", 2},
      {"left_columns", 3},  {"nine_sprites", 4},         {"scroll_split", 5},
      {"pattern_split", 6}, {"address_split", 7},        {"greyscale", 8},
      {"red_emphasis", 9},  {"blue_green_emphasis", 10},
  };
  for (const auto& scene : scenes) {
    for (const bool option : {true, false}) {
      const std::string name = std::string(option ? "true_" : "designed_") + scene.name;
      SCOPED_TRACE(name);
      RunScene("true_picture_scenes", scene.scene, option);
      EXPECT_TRUE(MatchesGolden(CaptureShownPicture(), name));
      // The overflow flag is the option's: set at the line of the ninth
      // sprite, it still stands when vertical blank begins.
      const bool overflow = (ReadStore(StoreFile::WorkRam, kStatusAtVblank) & 0x20) != 0;
      EXPECT_EQ(overflow, option && scene.scene == 4);
    }
  }
}

// The writes of tests/roms/picture_timing.s in the middle of line 32,
// drawn with the console's own picture; every reference was looked at.
// Before dot 256 the $2006 pair's row starts a line short; after it, and
// for the $2005 pair after dot 257, line 33 keeps the old coarse scroll;
// $2000's background table switches at the next tile on line 32, its
// horizontal table from line 33, its vertical table not in this frame,
// its sprite bits from the sprites below; the picture comes on again in
// the middle of line 40; with the picture off v shows bands of the
// backdrop written into the palette.
TEST_F(SceneTest, WritesInMidLineMatchTheirReferencePictures) {
  const char* const scenes[] = {
      "address_before_256", "address_after_256", "scroll_after_257", "control_bit0",
      "control_bit1",       "control_bit3",      "control_bit4",     "control_bit5",
      "mask_on_mid_line",   "palette_bands",
  };
  for (uint8_t scene = 0; scene < std::size(scenes); ++scene) {
    const std::string name = std::string("timing_") + scenes[scene];
    SCOPED_TRACE(name);
    RunScene("picture_timing", scene, true);
    EXPECT_TRUE(MatchesGolden(CaptureShownPicture(), name));
  }
}

// tests/roms/cnrom_mid_line.s and mmc3_mid_line.s switch their character
// bank in the middle of line 33: the tiles fetched after the write, and
// the lines below, show the other bank's colour. The references were
// looked at.
TEST_F(SceneTest, ACharacterBankSwitchedInMidLineShowsFromTheNextTile) {
  for (const char* rom : {"cnrom_mid_line", "mmc3_mid_line"}) {
    SCOPED_TRACE(rom);
    Restart();
    PlaceBoardImage(ReadHostFile(RomPath(rom)));
    truePicture = true;
    ASSERT_NO_FATAL_FAILURE(RunSetUp());
    for (int frame = 0; frame < 3; ++frame) RunFrame();
    EXPECT_TRUE(MatchesGolden(CaptureShownPicture(), rom));
  }
}

// tests/roms/sprite_zero_dot.s reads $2002 a cycle later each frame and
// keeps whether the read saw the sprite-0 flag: the first read that sees
// it comes at the cycle of the hit's dot (pixel X at dot X + 1 of line
// 40), so three X a cycle apart share a count and the fourth is a cycle
// later. The handler starts where the jump to itself (moved on to vertical
// blank, then its own 3 cycles) and the interrupt put it, and the
// cartridge's documented count takes it to its read. The designed
// processor runs it: its fixed counts make the count exact.
TEST_F(SceneTest, ACartridgeCountsTheCyclesToTheSpriteZeroHitsDot) {
  constexpr int32_t kSpriteX = 0xFF;
  constexpr int32_t kK = 0x11;
  constexpr int32_t kDone = 0x12;
  constexpr int32_t kResults = 0x0300;
  constexpr int kDelays = 64;
  constexpr int32_t kReadOffset = 6904;  // the cartridge's READ_OFFSET
  constexpr int32_t kJumpCycles = 3;
  constexpr int32_t kHandlerStart = kIdleSkipCycles + kJumpCycles + kInterruptCycles;
  for (const int x : {100, 101, 102, 103, 130}) {
    SCOPED_TRACE(x);
    Restart();
    PlaceCartridge(RomPath("sprite_zero_dot"));
    truePicture = true;
    WriteStore(StoreFile::WorkRam, kSpriteX, static_cast<uint8_t>(x));
    ASSERT_NO_FATAL_FAILURE(RunSetUp());
    ASSERT_EQ(ReadStore(StoreFile::WorkRam, kK), 0);
    for (int frame = 0; frame < kDelays + 4 && ReadStore(StoreFile::WorkRam, kDone) == 0; ++frame)
      RunFrame();
    ASSERT_EQ(ReadStore(StoreFile::WorkRam, kDone), 1);
    int first = -1;
    for (int delay = 0; delay < kDelays; ++delay) {
      const bool seen = ReadStore(StoreFile::WorkRam, kResults + delay) != 0;
      if (seen && first < 0) first = delay;
      EXPECT_EQ(seen, first >= 0) << "delay " << delay;
    }
    EXPECT_EQ(first, CycleOfDot(40, x + 1) + kFrameLengthCycles - kHandlerStart - kReadOffset);
  }
}

}  // namespace
}  // namespace quazmir::test
