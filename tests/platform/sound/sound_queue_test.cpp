// The queue behind the window's audio device: it waits for 50 ms before
// playing, passes frames on time through unchanged, stretches a short
// queue, holds the last sound when it runs dry, fades in and out without a
// jump, and cuts back a queue that has fallen 150 ms behind.
#include "platform/sound/sound_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace quazmir {
namespace {

constexpr int16_t kLevel = 10000;

void PushFrames(SoundQueue& queue, int frames, int16_t level = kLevel) {
  const std::vector<int16_t> frame(kSoundFrameSamples, level);
  for (int i = 0; i < frames; ++i) queue.Push(frame);
}

std::vector<int16_t> Drain(SoundQueue& queue, int samples) {
  std::vector<int16_t> out(samples);
  queue.Fill(out);
  return out;
}

// The largest step from one output sample to the next, the sample before
// the first included.
int LargestJump(const std::vector<int16_t>& out, int16_t before) {
  int jump = 0;
  for (int16_t sample : out) {
    jump = std::max(jump, std::abs(sample - before));
    before = sample;
  }
  return jump;
}

TEST(SoundQueueTest, PlaysOnlyOnce50MillisecondsAreQueued) {
  SoundQueue queue;
  PushFrames(queue, 2);  // 33 ms
  for (int16_t sample : Drain(queue, 512)) ASSERT_EQ(sample, 0);
  PushFrames(queue, 1);  // 50 ms
  const std::vector<int16_t> out = Drain(queue, 512);
  EXPECT_LT(out.front(), kLevel / 10) << "no fade in";
  EXPECT_EQ(out.back(), kLevel);
  EXPECT_LT(LargestJump(out, 0), kLevel / 100);
  EXPECT_EQ(queue.Queued(), 3u * kSoundFrameSamples - 512);
}

// A held note: a triangle wave of 96 samples (500 Hz) between -kLevel and
// kLevel, continuing from where the last frame left it.
std::vector<int16_t> NoteFrame(int frame) {
  std::vector<int16_t> samples(kSoundFrameSamples);
  for (int i = 0; i < kSoundFrameSamples; ++i) {
    const int phase = (frame * kSoundFrameSamples + i) % 96;
    const int rising = phase < 48 ? phase : 96 - phase;
    samples[i] = static_cast<int16_t>(-kLevel + rising * 2 * kLevel / 48);
  }
  return samples;
}

int Peak(const std::vector<int16_t>& out) {
  int peak = 0;
  for (int16_t sample : out) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

TEST(SoundQueueTest, FramesOnTimePassThroughSampleForSample) {
  SoundQueue queue;
  for (int frame = 0; frame < 3; ++frame) queue.Push(NoteFrame(frame));
  Drain(queue, kSoundFrameSamples);  // the fade in
  for (int frame = 3; frame < 20; ++frame) {
    queue.Push(NoteFrame(frame));
    ASSERT_EQ(Drain(queue, kSoundFrameSamples), NoteFrame(frame - 2)) << "frame " << frame;
  }
}

TEST(SoundQueueTest, AShortQueueIsPlayedALittleSlowerInsteadOfRunningDry) {
  SoundQueue queue;
  PushFrames(queue, 3);
  Drain(queue, 3 * kSoundFrameSamples - 1000);
  const size_t queued = queue.Queued();
  ASSERT_LT(queued, static_cast<size_t>(SoundQueue::kStretchSamples));
  // 1000 samples played take fewer from the queue, but not 4% fewer.
  const std::vector<int16_t> out = Drain(queue, 1000);
  const size_t taken = queued - queue.Queued();
  EXPECT_LT(taken, 1000u) << "not stretched";
  EXPECT_GT(taken, 1000u * (1 - SoundQueue::kLargestStretch)) << "stretched too much";
  EXPECT_EQ(out.back(), kLevel);
}

TEST(SoundQueueTest, RunningDryHoldsTheLastSoundAndNewFramesFadeInOverIt) {
  SoundQueue queue;
  for (int frame = 0; frame < 3; ++frame) queue.Push(NoteFrame(frame));
  const std::vector<int16_t> played = Drain(queue, 2600);
  ASSERT_EQ(queue.Queued(), 0u);
  // The frames come late: the note goes on, with no step larger than the
  // wave's own.
  const int slope = 2 * kLevel / 48;
  const std::vector<int16_t> dry = Drain(queue, 2 * SoundQueue::kHoldSamples);
  EXPECT_LT(LargestJump(dry, played.back()), 2 * slope);
  const std::vector<int16_t> later(dry.begin() + SoundQueue::kHoldSamples, dry.end());
  EXPECT_GT(Peak(later), kLevel / 2) << "the note broke off";
  // One frame is enough to play again; it fades in over the held note.
  PushFrames(queue, 2, -kLevel);
  const std::vector<int16_t> again = Drain(queue, kSoundFrameSamples);
  EXPECT_LT(LargestJump(again, dry.back()), 2 * slope);
  EXPECT_EQ(again.back(), -kLevel);
  // Dry for long: the held sound dies away to 0 within a second.
  Drain(queue, 2 * kSoundFrameSamples + kSoundSampleRate);
  EXPECT_EQ(Peak(Drain(queue, 2 * SoundQueue::kHoldSamples)), 0) << "still sounding";
}

TEST(SoundQueueTest, AQueuePast150MillisecondsIsCutBackTo50WithoutAJump) {
  SoundQueue queue;
  PushFrames(queue, 3);
  std::vector<int16_t> playing = Drain(queue, 1000);
  EXPECT_EQ(playing.back(), kLevel);
  PushFrames(queue, 6, -kLevel);  // 1400 + 4800 samples: still within 150 ms
  EXPECT_EQ(queue.Queued(), 6200u);
  PushFrames(queue, 2, -kLevel);  // 7800: too far behind
  EXPECT_EQ(queue.Queued(), static_cast<size_t>(SoundQueue::kStartSamples));
  std::vector<int16_t> out = Drain(queue, 1000);
  EXPECT_LT(LargestJump(out, playing.back()), 2 * kLevel / 100);
  EXPECT_EQ(out.back(), -kLevel);
}

TEST(SoundQueueTest, DroppingFadesOutWhatWasPlaying) {
  SoundQueue queue;
  PushFrames(queue, 4);
  std::vector<int16_t> playing = Drain(queue, 1000);
  queue.Drop();
  EXPECT_EQ(queue.Queued(), 0u);
  std::vector<int16_t> out = Drain(queue, 2000);
  EXPECT_LT(LargestJump(out, playing.back()), kLevel / 100);
  EXPECT_EQ(out.back(), 0);
}

// Each row: the sound as runs of {milliseconds, loud}, and the gaps in it.
TEST(SilentGapMeterTest, CountsTheSilent10MillisecondWindowsThatFollowSound) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> runs;
    int64_t gaps;
  };
  const Case cases[] = {
      {"silence only", {{100, false}}, 0},
      {"sound only", {{100, true}}, 0},
      {"one break of 30 ms", {{20, true}, {30, false}, {20, true}}, 1},
      {"two breaks", {{10, true}, {10, false}, {10, true}, {20, false}}, 2},
      {"a break shorter than a window", {{20, true}, {5, false}, {25, true}}, 0},
  };
  for (const Case& c : cases) {
    SilentGapMeter meter;
    for (const auto& [milliseconds, loud] : c.runs) {
      // Quiet is a little under the level, loud a little over it.
      const int16_t level = loud ? SilentGapMeter::kSilentLevel + 1 : SilentGapMeter::kSilentLevel;
      const std::vector<int16_t> samples(milliseconds * kSoundSampleRate / 1000, level);
      meter.Add(samples);
    }
    EXPECT_EQ(meter.Gaps(), c.gaps) << c.name;
  }
}

}  // namespace
}  // namespace quazmir
