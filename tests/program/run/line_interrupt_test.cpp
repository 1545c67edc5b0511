// Tests the interrupt request line and MMC3's line counter on a whole
// cartridge, tests/roms/mmc3_split.s, through the run loop: its bank and
// work-RAM checks, and the status bar split its line interrupt makes,
// drawn with the console's own picture, and with the console's own
// processor too.
#include <gtest/gtest.h>

#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/true_picture.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "program/run/run_loop.h"
#include "support/machine/board_image.h"
#include "support/machine/video_fixture.h"
#include "support/platform/golden.h"

namespace quazmir::test {
namespace {

constexpr int32_t kChecks = 0x10;
constexpr int32_t kResults = 0x11;
constexpr int32_t kDone = 0x40;
constexpr int32_t kFrames = 0x41;
constexpr int32_t kLineInterrupts = 0x42;
constexpr int kCheckCount = 28;

class LineInterruptTest : public VideoTest {
 protected:
  void RunFrame() {
    const int32_t frame = cpu.frameCount;
    for (int pass = 0; pass < 100000 && cpu.frameCount == frame; ++pass) ProcessorPass();
    ASSERT_EQ(cpu.frameCount, frame + 1);
  }
  static int Ram(int32_t address) { return ReadStore(StoreFile::WorkRam, address); }
};

// Every check passes in both picture modes and on both processors, and
// every frame after the set-up has its one line interrupt; with the
// console's own picture the bar ends exactly at line 161 (the golden
// picture), whichever processor takes the interrupt: the handler's $2000
// write comes after dot 257 of line 159, when line 160 already has its
// horizontal name table.
TEST_F(LineInterruptTest, Mmc3CartridgeSplitsItsPictureAtTheChosenLine) {
  const struct {
    const char* name;
    bool picture;  // the console's own picture
    bool console;  // the console's own processor (--true-console)
  } modes[] = {
      {"console's own picture", true, false},
      {"designed picture", false, false},
      {"console's own machine", true, true},
  };
  for (const auto& mode : modes) {
    const bool option = mode.picture;
    SCOPED_TRACE(mode.name);
    CloseStoreFiles();
    ResetTestState();
    SetDriveCRoot(driveC_.string());  // the reset put drive C back at its default
    OpenStoreFiles();
    PlaceBoardImage(ReadHostFile(RomPath("mmc3_split")));
    truePicture = option;
    trueConsole = mode.console;
    EnterConsoleScreen();
    ResetProcessor();
    for (int frame = 0; frame < 10 && Ram(kDone) == 0; ++frame) RunFrame();
    ASSERT_EQ(Ram(kDone), 1);
    ASSERT_EQ(Ram(kChecks), kCheckCount);
    for (int check = 0; check < kCheckCount; ++check)
      EXPECT_EQ(Ram(kResults + check), 1) << "check " << check;
    const int framesBefore = Ram(kFrames);
    const int linesBefore = Ram(kLineInterrupts);
    for (int frame = 0; frame < 5; ++frame) RunFrame();
    EXPECT_EQ(Ram(kFrames) - framesBefore, 5);
    EXPECT_EQ(Ram(kLineInterrupts) - linesBefore, 5);
    if (option) {
      EXPECT_TRUE(MatchesGolden(CaptureShownPicture(), "true_mmc3_split"));
      // Table A (the ground) down to line 160, table B (colour 1) from 161.
      EXPECT_EQ(ShownPixel(160, 160), ShownPixel(160, 0));
      EXPECT_NE(ShownPixel(160, 161), ShownPixel(160, 160));
      EXPECT_EQ(ShownPixel(160, 161), ShownPixel(160, 239));
    }
  }
}

}  // namespace
}  // namespace quazmir::test
