// The queue behind the window's audio device: it waits for 50 ms before
// playing, fades in and out without a jump, and cuts back a queue that
// has fallen 150 ms behind.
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

TEST(SoundQueueTest, RunningDryFadesOutAndNewFramesFadeInOverTheTail) {
  SoundQueue queue;
  PushFrames(queue, 3);
  const std::vector<int16_t> played = Drain(queue, 3 * kSoundFrameSamples);
  EXPECT_EQ(played.back(), kLevel);
  // The frames come late: no jump down to silence.
  const std::vector<int16_t> dry = Drain(queue, 100);
  EXPECT_LT(LargestJump(dry, kLevel), kLevel / 100);
  EXPECT_GT(dry.back(), kLevel / 4) << "faded out too fast";
  // Frames of the opposite level come while the tail still sounds.
  PushFrames(queue, 3, -kLevel);
  const std::vector<int16_t> again = Drain(queue, 1000);
  EXPECT_LT(LargestJump(again, dry.back()), 2 * kLevel / 100);
  EXPECT_EQ(again.back(), -kLevel);
  // Dry for long: the tail ends at 0.
  Drain(queue, 2 * kSoundFrameSamples);
  EXPECT_EQ(Drain(queue, 2000).back(), 0);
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

}  // namespace
}  // namespace quazmir
