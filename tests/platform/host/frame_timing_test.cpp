#include "platform/host/frame_timing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/platform/fixture.h"

namespace quazmir {
namespace {

struct FrameLine {
  double frame;    // milliseconds from the last frame shown
  double outside;  // of those, outside the wait
};

// The lines written for `frames` frames shown back to back, with
// QUAZMIR_FRAME_TIMES set to `value` and the front end's pacing.
std::vector<FrameLine> FramesShown(const char* value, FramePacing pacing, int frames) {
  setenv("QUAZMIR_FRAME_TIMES", value, 1);
  StartFrameTiming(pacing);
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < frames; ++frame) NoteFrameShown();
  std::istringstream text(testing::internal::GetCapturedStderr());
  unsetenv("QUAZMIR_FRAME_TIMES");
  ResetFrameTiming();
  std::vector<FrameLine> lines;
  for (std::string line; std::getline(text, line);) {
    long long number = 0;
    FrameLine read{};
    if (std::sscanf(line.c_str(), "quazmir: frame %lld: %lf ms, outside the wait %lf ms", &number,
                    &read.frame, &read.outside) == 3) {
      lines.push_back(read);
    }
  }
  return lines;
}

using FrameTimingTest = test::QuazmirTest;

// Paced, each frame shown waits for the 60 Hz schedule and the wait is not
// counted as the frame's own time; unpaced (and in the window, which paces
// itself) nothing waits, and the whole frame is outside the wait.
TEST_F(FrameTimingTest, OnlyAPacedRunnerWaitsForTheSixtyHertzSchedule) {
  // The schedule is fixed: a frame woken late is followed by a shorter one,
  // so only the sum is bound to four periods (5 ms given for the start).
  const std::vector<FrameLine> paced = FramesShown("paced", FramePacing::WhenAsked, 5);
  ASSERT_EQ(paced.size(), 4u) << "a line for every frame after the first";
  double frames = 0;
  double waited = 0;
  for (const FrameLine& line : paced) {
    frames += line.frame;
    waited += line.frame - line.outside;
  }
  EXPECT_GE(frames, 4 * 1000.0 / 60.0 - 5.0);
  EXPECT_GE(waited, 40.0) << "the wait was counted as the frames' own time";
  for (const FramePacing pacing : {FramePacing::None, FramePacing::WhenAsked}) {
    const char* value = pacing == FramePacing::None ? "paced" : "1";
    const std::vector<FrameLine> unpaced = FramesShown(value, pacing, 5);
    ASSERT_EQ(unpaced.size(), 4u);
    double total = 0;
    for (const FrameLine& line : unpaced) {
      total += line.frame;
      EXPECT_DOUBLE_EQ(line.outside, line.frame);
    }
    EXPECT_LT(total, 4 * 1000.0 / 60.0 - 5.0)
        << "QUAZMIR_FRAME_TIMES=" << value << " paced the frames";
  }
}

}  // namespace
}  // namespace quazmir
