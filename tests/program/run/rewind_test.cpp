// Rewind on the demo cartridge, a frame at a time through the run loop:
// the copies go back four frames a step, the game plays on from where the
// rewind let go as it played the first time, the copies share what has
// not changed and keep within their budget, and a reset leaves none.
#include "program/run/rewind.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/store/memory_store.h"
#include "platform/host/play_speed.h"
#include "program/run/run_loop.h"
#include "program/saves/saved_machine.h"
#include "support/platform/fixture.h"
#include "support/program/demo_store.h"

namespace quazmir {
namespace {

constexpr int kFrames = 100;  // 25 copies

// What a frame leaves: its count, the work RAM and the sprites.
struct FrameMark {
  int32_t frame;
  std::vector<uint8_t> workRam;
  std::vector<uint8_t> sprites;
  bool operator==(const FrameMark&) const = default;
};

FrameMark MarkFrame() {
  FrameMark mark{cpu.frameCount, std::vector<uint8_t>(0x800), std::vector<uint8_t>(0x100)};
  ReadStore(StoreFile::WorkRam, 0, mark.workRam);
  ReadStore(StoreFile::SpriteMemory, 0, mark.sprites);
  return mark;
}

class RewindTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    test::PutDemoInStore();
    OfferRewind(true);
  }

  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // The marks of frames 1 to `count`, by frame number.
  static std::vector<FrameMark> PlayFrames(int count) {
    std::vector<FrameMark> marks(1);
    for (int frame = 1; frame <= count; ++frame) {
      RunProcessorFrame();
      marks.push_back(MarkFrame());
    }
    return marks;
  }
};

TEST_F(RewindTest, GoesBackFourFramesAStepAndPlaysOnFromThere) {
  const std::vector<FrameMark> played = PlayFrames(kFrames);
  ASSERT_EQ(RewindSnapshotCount(), static_cast<size_t>(kFrames / kRewindStepFrames));
  ASSERT_NE(played[40].workRam, played[kFrames].workRam) << "the demo stood still";

  // Each rewound frame ends where a frame of four before it ended.
  SetPlaySpeed(PlaySpeed::Rewind);
  for (int back = kFrames; back >= 40; back -= kRewindStepFrames) {
    RunProcessorFrame();
    ASSERT_EQ(MarkFrame(), played[static_cast<size_t>(back)]) << "rewound to frame " << back;
  }
  // Let go: the game plays on from frame 40 as it played the first time,
  // copying again as it goes.
  SetPlaySpeed(PlaySpeed::Normal);
  for (int frame = 41; frame <= 60; ++frame) {
    RunProcessorFrame();
    ASSERT_EQ(MarkFrame(), played[static_cast<size_t>(frame)]) << "frame " << frame;
  }
  // The copies of frames 4 to 36 are left, and five more were made.
  EXPECT_EQ(RewindSnapshotCount(), static_cast<size_t>(40 / kRewindStepFrames - 1 + 5));
}

TEST_F(RewindTest, TheOldestCopyStaysOnceTheRestIsUsedUp) {
  const std::vector<FrameMark> played = PlayFrames(12);
  SetPlaySpeed(PlaySpeed::Rewind);
  for (int step = 0; step < 6; ++step) RunProcessorFrame();
  EXPECT_EQ(MarkFrame(), played[kRewindStepFrames]);
  EXPECT_EQ(RewindSnapshotCount(), 1u);
}

TEST_F(RewindTest, CopiesShareUnchangedBlocksAndKeepWithinTheBudget) {
  PlayFrames(40);
  const size_t tenCopies = RewindBytes();
  PlayFrames(kFrames - 40);
  // The program ROM and character ROM (40 KB) are held once, not 25 times.
  const size_t whole = 0x8000 + 0x4000 + 0x800 + 0x100;
  EXPECT_LT(RewindBytes(), kFrames / kRewindStepFrames * whole / 3)
      << RewindSnapshotCount() << " copies";

  // A budget of about ten copies keeps about ten of the newest.
  ClearRewind();
  EXPECT_EQ(RewindBytes(), 0u);
  SetRewindBudget(tenCopies);
  PlayFrames(kFrames);
  EXPECT_LE(RewindBytes(), tenCopies);
  EXPECT_GE(RewindSnapshotCount(), 5u);
  EXPECT_LE(RewindSnapshotCount(), 10u);
  SetPlaySpeed(PlaySpeed::Rewind);
  RunProcessorFrame();
  EXPECT_EQ(cpu.frameCount, 2 * kFrames) << "the newest copy is kept";
}

TEST_F(RewindTest, NoCopiesWhereTheFrontEndCannotRewind) {
  OfferRewind(false);
  PlayFrames(20);
  EXPECT_EQ(RewindSnapshotCount(), 0u);
}

TEST_F(RewindTest, AResetLeavesNothingToGoBackTo) {
  PlayFrames(20);
  ASSERT_GT(RewindSnapshotCount(), 0u);
  ResetConsole();
  EXPECT_EQ(RewindSnapshotCount(), 0u);
  EXPECT_EQ(RewindBytes(), 0u);
  const int32_t frame = cpu.frameCount;
  SetPlaySpeed(PlaySpeed::Rewind);
  RunProcessorFrame();
  EXPECT_EQ(cpu.frameCount, frame + 1) << "with nothing to go back to, the game plays on";
}

}  // namespace
}  // namespace quazmir
