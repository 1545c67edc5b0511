#include "machine/clock/console_frame.h"

#include <gtest/gtest.h>

#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using ConsoleFrameTest = test::QuazmirTest;

// Three dots a cycle from the phase on; in a short frame the dots from the
// pre-render line's last on are counted one further, as the lines below
// start a dot earlier.
TEST_F(ConsoleFrameTest, CountsAndDotsMapBothWays) {
  const struct {
    int16_t phase;
    bool shortFrame;
    int32_t cycles;
    int32_t dot;
  } cases[] = {
      {0, false, 0, 0},        {2, false, 0, 2},         {1, false, 113, 340},
      {1, true, 113, 341},     {0, false, 27508, 82524}, {2, false, 27507, kVblankFlagDot},
      {0, true, 27508, 82525}, {1, false, 29780, 89341},
  };
  for (const auto& c : cases) {
    consoleFrame.dotPhase = c.phase;
    consoleFrame.shortFrame = c.shortFrame;
    EXPECT_EQ(FrameDotOfCycles(c.cycles), c.dot) << c.phase << " " << c.cycles;
    EXPECT_EQ(CyclesOfFrameDot(c.dot), c.cycles) << c.phase << " " << c.dot;
  }
}

// With the picture off every frame is 89,342 dots, so three frames take
// 89,342 cycles and the phase goes round all three dots; with it on, the
// odd frames skip a dot and two frames take 59,561 cycles (29,780.5
// each), the phase going between two dots only.
TEST_F(ConsoleFrameTest, FramesCarryTheirPhaseAndTheOddOnesSkipADot) {
  const struct {
    bool pictureOn;
    int frames;
    int32_t cycles;
    int phases;
  } cases[] = {
      {false, 3, kConsoleFrameDots, 3},
      {true, 2, (2 * kConsoleFrameDots - 1) / 3, 2},
  };
  for (const auto& c : cases) {
    ResetConsoleFrameState();
    int32_t cycles = 0;
    ResetConsoleFrame(cycles);
    cycles = ConsoleFrameEndCycles();
    int32_t taken = 0;
    bool seen[3] = {false, false, false};
    for (int frame = 0; frame < 2 * c.frames; ++frame) {
      const int32_t before = cycles;
      const int32_t took = EndConsoleFrame(cycles, c.pictureOn);
      EXPECT_EQ(before - took, cycles);
      EXPECT_EQ(consoleFrame.shortFrame, c.pictureOn && consoleFrame.oddFrame);
      if (frame >= c.frames) {
        taken += took;
        seen[consoleFrame.dotPhase] = true;
      }
      cycles = ConsoleFrameEndCycles();
    }
    EXPECT_EQ(taken, c.cycles) << c.pictureOn;
    EXPECT_EQ(seen[0] + seen[1] + seen[2], c.phases) << c.pictureOn;
  }
}

// The skip is settled at dot 339: the picture turned on before it makes an
// odd frame short, after it not.
TEST_F(ConsoleFrameTest, ThePictureTurnedOnBeforeDot339ShortensAnOddFrame) {
  consoleFrame.oddFrame = true;
  SettleSkippedDot(true, 112);  // dot 336
  EXPECT_TRUE(consoleFrame.shortFrame);
  SettleSkippedDot(false, 113);  // dot 339: too late
  EXPECT_TRUE(consoleFrame.shortFrame);
  consoleFrame.oddFrame = false;
  SettleSkippedDot(true, 10);
  EXPECT_FALSE(consoleFrame.shortFrame);
}

}  // namespace
}  // namespace quazmir
