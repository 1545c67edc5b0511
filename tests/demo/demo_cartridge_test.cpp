// The demo cartridge run on the processor: what it leaves in picture and
// sprite memory and in the scroll registers, frame by frame.
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/store/memory_store.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "support/platform/fixture.h"
#include "support/platform/golden.h"

namespace quazmir {
namespace {

constexpr int32_t kTitleRow0 = 0x2080 + 10;  // table 0, row 4, column 10
constexpr int32_t kTitleRow1 = 0x2700 + 10;  // table 1, row 24
constexpr int32_t kCounter0 = 0x218F;        // table 0, row 12, columns 15-22
constexpr int32_t kCounter1 = 0x264F;        // table 1, row 18
constexpr int kFaceSprite = 6;               // sprites 6-9; the balls are 0-5
constexpr int kBalls = 6;

class DemoCartridgeTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    const std::vector<uint8_t> image = test::ReadHostFile(test::RomPath("DEMO"));
    ASSERT_EQ(image.size(), 16u + 0x8000 + 0x2000);
    ASSERT_EQ(image[4], 2);  // 32 KB program ROM
    ASSERT_EQ(image[6], 1);  // vertical mirroring, mapper 0
    OpenStoreFiles();
    WriteStore(StoreFile::ProgramRom, 0x8000, std::span(image).subspan(16, 0x8000));
    WriteStore(StoreFile::PictureMemory, 0x0000, std::span(image).subspan(16 + 0x8000, 0x2000));
    const std::vector<uint8_t> zeros(0x2000, 0);
    WriteStore(StoreFile::PictureMemory, 0x2000, zeros);
    WriteStore(StoreFile::WorkRam, 0, std::span(zeros).first(0x800));
    WriteStore(StoreFile::SpriteMemory, 0, std::span(zeros).first(0x100));
    board.mirroring = 1;
    EnterConsoleScreen();
    ResetProcessor();
    // The set-up (two waits for vertical blank, both name tables) takes a
    // few frames; then the picture is turned on.
    for (int frame = 0; frame < 10 && ppu.mask == 0; ++frame) RunFrames(1);
    ASSERT_EQ(ppu.mask, 0x18) << "the picture is still off after 10 frames";
  }

  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // Runs until `frames` more frames have ended.
  void RunFrames(int frames) {
    const int32_t target = cpu.frameCount + frames;
    for (int64_t pass = 0; cpu.frameCount < target; ++pass) {
      ASSERT_LT(pass, 40000LL * frames) << "the demo stopped reaching frame ends";
      ProcessorPass();
    }
  }

  static std::string NameTableText(int32_t address, int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
      text += static_cast<char>(ReadStore(StoreFile::PictureMemory, address + i));
    return text;
  }

  // The counter's number as drawn, from the top halves of its digits: the
  // digits start right after the label, blanks follow them.
  static long CounterValue(int32_t address) {
    long value = 0;
    bool blanks = false;
    for (int i = 0; i < 8; ++i) {
      const uint8_t top = ReadStore(StoreFile::PictureMemory, address + i);
      const uint8_t bottom = ReadStore(StoreFile::PictureMemory, address + 32 + i);
      EXPECT_EQ(bottom, top + 0x80) << "digit " << i;
      if (top == ' ') {
        EXPECT_GT(i, 0) << "no digit";
        blanks = true;
        continue;
      }
      EXPECT_FALSE(blanks) << "a digit after a blank";
      EXPECT_TRUE(top >= '0' && top <= '9') << "digit " << i << " is tile " << int(top);
      EXPECT_FALSE(i == 0 && top == '0' && value == 0 &&
                   ReadStore(StoreFile::PictureMemory, address + 1) != ' ')
          << "a leading zero";
      value = value * 10 + (top - '0');
    }
    return value;
  }

  // A key typed now is read by the frame step at the end of this frame, its
  // button is seen by the next frame's interrupt, which prepares the sprite
  // page that the interrupt after it hands over.
  void Press(const std::string& key) {
    ASSERT_TRUE(PushKey(key));
    RunFrames(3);
  }

  static int FaceX() { return Sprite(kFaceSprite, 3); }
  static int FaceY() { return Sprite(kFaceSprite, 0); }
  static int FacePalette() { return Sprite(kFaceSprite, 2); }

  static uint8_t Sprite(int number, int field) {
    return ReadStore(StoreFile::SpriteMemory, 4 * number + field);
  }
};

TEST_F(DemoCartridgeTest, DrawsTitleHelpAndPaletteBeforeTheFirstShownFrame) {
  EXPECT_EQ(NameTableText(kTitleRow0, 12), "QUAZMIR DEMO");
  EXPECT_EQ(NameTableText(kTitleRow1, 12), "QUAZMIR DEMO");
  std::string bottoms = NameTableText(kTitleRow0 + 32, 12);
  for (char& c : bottoms) c = static_cast<char>(static_cast<uint8_t>(c) - 0x80);
  EXPECT_EQ(bottoms, "QUAZMIR DEMO");
  EXPECT_EQ(NameTableText(0x2100 + 1, 30), "Arrows move M/N colour B pause");
  // The backdrop colour opens every background palette.
  for (int32_t group = 0; group < 4; ++group) {
    EXPECT_EQ(ReadStore(StoreFile::PictureMemory, 0x3F00 + 4 * group), 0x0F);
  }
  EXPECT_EQ(ppu.control & 0xFC, 0x88);  // interrupt on, sprites at $1000, step 1
}

TEST_F(DemoCartridgeTest, CountsFramesInBothNameTables) {
  RunFrames(1);
  const long first = CounterValue(kCounter0);
  EXPECT_GT(first, 0);
  EXPECT_EQ(CounterValue(kCounter1), first);
  RunFrames(1);
  EXPECT_EQ(CounterValue(kCounter0), first + 1);
  RunFrames(10);
  EXPECT_EQ(CounterValue(kCounter0), first + 11);
  EXPECT_EQ(CounterValue(kCounter1), first + 11);
}

TEST_F(DemoCartridgeTest, ScrollsRightEverySecondFrameAndDownEveryFourth) {
  RunFrames(1);
  const int x = ppu.scrollX;
  const int y = ppu.scrollY;
  RunFrames(8);
  EXPECT_EQ(ppu.scrollX, x + 4);
  EXPECT_EQ(ppu.scrollY, y + 2);
  // Past 255 the view goes on in the other name table.
  const int32_t table = ppu.control & 3;
  RunFrames(2 * (256 - ppu.scrollX));
  EXPECT_EQ(ppu.scrollX, 0);
  EXPECT_EQ(ppu.control & 3, table ^ 1);
}

TEST_F(DemoCartridgeTest, TheFaceWaitsInTheMiddleAndTheBallsStayInThePicture) {
  RunFrames(1);
  const uint8_t tiles[4] = {1, 2, 3, 4};
  const int dx[4] = {0, 8, 0, 8};
  const int dy[4] = {0, 0, 8, 8};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(Sprite(kFaceSprite + q, 0), 112 + dy[q]);
    EXPECT_EQ(Sprite(kFaceSprite + q, 1), tiles[q]);
    EXPECT_EQ(Sprite(kFaceSprite + q, 2), 0);
    EXPECT_EQ(Sprite(kFaceSprite + q, 3), 120 + dx[q]);
  }
  std::vector<int> moved(kBalls, 0);
  for (int frame = 0; frame < 300; ++frame) {
    std::vector<uint8_t> before;
    for (int b = 0; b < kBalls; ++b) before.push_back(Sprite(b, 3));
    RunFrames(1);
    for (int b = 0; b < kBalls; ++b) {
      ASSERT_LE(Sprite(b, 3), 248) << "ball " << b;
      ASSERT_LE(Sprite(b, 0), 231) << "ball " << b;
      EXPECT_EQ(Sprite(b, 1), 5);
      if (Sprite(b, 3) != before[b]) ++moved[b];
    }
  }
  for (int b = 0; b < kBalls; ++b) EXPECT_GT(moved[b], 250) << "ball " << b;
}

TEST_F(DemoCartridgeTest, CursorKeysMoveTheFaceFourPixelsAPressUpToTheEdges) {
  RunFrames(1);
  Press(ExtendedKey(kScanRight));
  EXPECT_EQ(FaceX(), 124);
  EXPECT_EQ(FaceY(), 112);
  Press(ExtendedKey(kScanDown));
  Press(ExtendedKey(kScanDown));
  EXPECT_EQ(FaceY(), 120);
  Press(ExtendedKey(kScanLeft));
  Press(ExtendedKey(kScanUp));
  EXPECT_EQ(FaceX(), 120);
  EXPECT_EQ(FaceY(), 116);
  // The other quarters follow the first one.
  EXPECT_EQ(Sprite(kFaceSprite + 3, 3), 128);
  EXPECT_EQ(Sprite(kFaceSprite + 3, 0), 124);
  for (int press = 0; press < 40; ++press) Press(ExtendedKey(kScanLeft));
  EXPECT_EQ(FaceX(), 0);
  for (int press = 0; press < 70; ++press) Press(ExtendedKey(kScanRight));
  EXPECT_EQ(FaceX(), 240);
  for (int press = 0; press < 60; ++press) Press(ExtendedKey(kScanDown));
  EXPECT_EQ(FaceY(), 223);
  // Select (V) puts it back in the middle.
  Press("v");
  EXPECT_EQ(FaceX(), 120);
  EXPECT_EQ(FaceY(), 112);
}

TEST_F(DemoCartridgeTest, MAndNStepThePaletteAndBStopsAndRestartsTheScroll) {
  RunFrames(1);
  Press("M");
  EXPECT_EQ(FacePalette(), 1);
  Press("m");
  EXPECT_EQ(FacePalette(), 2);
  Press("N");
  Press("N");
  Press("N");
  EXPECT_EQ(FacePalette(), 3);
  for (int q = 1; q < 4; ++q) EXPECT_EQ(Sprite(kFaceSprite + q, 2), 3);

  Press("B");
  const int x = ppu.scrollX;
  const int y = ppu.scrollY;
  RunFrames(20);
  EXPECT_EQ(ppu.scrollX, x);
  EXPECT_EQ(ppu.scrollY, y);
  Press("B");
  RunFrames(20);
  EXPECT_NE(ppu.scrollX, x);
}

// The picture of frame 120 after a few presses, drawn by the renderer.
TEST_F(DemoCartridgeTest, PictureAfterTwoSecondsWithTheFaceMoved) {
  Press(ExtendedKey(kScanRight));
  Press(ExtendedKey(kScanUp));
  Press("M");
  RunFrames(120 - cpu.frameCount);
  EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "demo_frame_120"));
}

}  // namespace
}  // namespace quazmir
