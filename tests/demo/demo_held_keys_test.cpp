// Held keys on the whole program, headless, with the demo: a held cursor key
// moves the face on every frame, two held keys both act on every frame, and
// neither the title screen's field nor the last key wait takes a held key.
// A cartridge of ours that reads both joypads counts the frames in which
// Right and A were held together.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/store/memory_store.h"
#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

constexpr int kStartX = 120;
constexpr int kStartY = 112;
constexpr int kStep = 4;        // pixels a frame of a held direction
constexpr int kFaceSprite = 6;  // its top-left quarter
// The demo's set-up takes a few frames before it reads the joypads.
constexpr const char* kToTheDemo =
    "type C:\\QUAZMIR\nkey ENTER\ntype DEMO.NES\nkey ENTER\nkey F2\npolls 10\n";
// The sprite page shown lags two frames behind the button's frame.
constexpr const char* kSettle = "polls 5\n";

class DemoHeldKeysTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallCompanionFiles();
  }

  int Run(const std::string& script) {
    messages_.clear();
    return RunHeadlessScript(script, RunMainSequence, &messages_);
  }
  // The power cut of `stop` leaves the store files open.
  static int FaceX() { return ReadStore(StoreFile::SpriteMemory, 4 * kFaceSprite + 3); }
  static int FaceY() { return ReadStore(StoreFile::SpriteMemory, 4 * kFaceSprite); }

  std::string messages_;
};

TEST_F(DemoHeldKeysTest, AHeldKeyMovesTheFaceOnEveryFrame) {
  // The press is read on the first frame, the hold on each of the 10 frames
  // after it.
  ASSERT_EQ(
      Run(std::string(kToTheDemo) + "hold LEFT\npolls 10\nrelease LEFT\n" + kSettle + "stop\n"), 0)
      << messages_;
  EXPECT_EQ(FaceX(), kStartX - 11 * kStep);
  EXPECT_EQ(FaceY(), kStartY);
}

TEST_F(DemoHeldKeysTest, TwoHeldKeysMoveTheFaceTogetherOnEveryFrame) {
  // The two presses are read on the first two frames, both held on all 12.
  ASSERT_EQ(Run(std::string(kToTheDemo) + "hold LEFT UP\npolls 10\nrelease UP LEFT\n" + kSettle +
                "stop\n"),
            0)
      << messages_;
  EXPECT_EQ(FaceX(), kStartX - 12 * kStep);
  EXPECT_EQ(FaceY(), kStartY - 12 * kStep);
}

TEST_F(DemoHeldKeysTest, AKeyTypedWhileAKeyIsHeldActsOnItsFrame) {
  // V puts the face back in the middle; Left, held on, moves it on again.
  ASSERT_EQ(Run(std::string(kToTheDemo) + "hold LEFT\npolls 5\nkey V\npolls 3\nrelease LEFT\n" +
                kSettle + "stop\n"),
            0)
      << messages_;
  EXPECT_EQ(FaceX(), kStartX - 3 * kStep);
}

TEST_F(DemoHeldKeysTest, TheLastKeyWaitNeverTakesAHeldKey) {
  // Esc ends the program, whose last picture waits for a key: the held
  // Left is not one, so the script runs out while the program waits.
  EXPECT_EQ(Run(std::string(kToTheDemo) + "hold LEFT\npolls 3\nkey ESC\n"), 3);
  EXPECT_EQ(messages_, "script ended while the program waits for a key\n");
}

TEST_F(DemoHeldKeysTest, TheTitleScreensFieldTakesAHeldKeyOnce) {
  ASSERT_EQ(Run("type C:\\QUAZMIR\nkey ENTER\ntype DEMO.NE\nhold S\npolls 30\nrelease S\n"
                "key ENTER\nkey F2\npolls 1\nstop\n"),
            0)
      << messages_;
  EXPECT_EQ(cartridgeName, "DEMO.NES");
}

// The counters of held_buttons.s in work RAM.
int Counter(int address) {
  return ReadStore(StoreFile::WorkRam, address) + 256 * ReadStore(StoreFile::WorkRam, address + 1);
}

TEST_F(DemoHeldKeysTest, RightAndAHeldOnBothJoypadsCountInEveryFrame) {
  std::filesystem::copy_file(test::RomPath("held_buttons"), DrivePath("QUAZMIR") / "HELDBTNS.NES");
  // Right and A of joypad 1 (cursor right, M) and of joypad 2 (D, 4); then
  // joypad 1's A is let go.
  ASSERT_EQ(Run("type C:\\QUAZMIR\nkey ENTER\ntype HELDBTNS.NES\nkey ENTER\nkey F2\npolls 3\n"
                "hold RIGHT M D 4\npolls 40\nrelease M\npolls 20\nstop\n"),
            0)
      << messages_;
  const int frames = Counter(0x00);
  const int bothFirst = Counter(0x02);
  const int allFour = Counter(0x04);
  // The interrupt reads the buttons of the frame before, so the last frames
  // held may be counted after the release.
  // The four presses are read on four frames, the 40 polls are 40 more;
  // all four buttons are down in each of them.
  EXPECT_EQ(bothFirst, 44);
  EXPECT_EQ(allFour, 44);
  EXPECT_GE(frames, 44 + 20);
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x06), 0x01) << "joypad 1: Right alone";
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x07), 0x81) << "joypad 2: Right and A";
}

}  // namespace
}  // namespace quazmir
