// The queue between the emulated frames and an audio device that drains it
// from a thread of its own (the caller holds the device's lock around every
// call). Playing starts once about 50 ms are queued. With frames on time the
// queue holds about that much; when frames come late it shrinks, and below
// 25 ms it is played a little slower (at most 4%), so it fills up again
// without a break. When it runs dry all the same, the last 10 ms played are
// held, repeated with a crossfade at each turn and fading away over a few
// hundred milliseconds, so a held note goes on instead of breaking off;
// the next frame fades in over them. A queue that has grown past 150 ms is
// cut back to 50 ms the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sound/sound_output.h"

namespace quazmir {

class SoundQueue {
 public:
  static constexpr int32_t kStartSamples = kSoundSampleRate / 20;     // 50 ms
  static constexpr int32_t kTrimSamples = kSoundSampleRate * 3 / 20;  // 150 ms
  static constexpr int32_t kStretchSamples = kStartSamples / 2;       // 25 ms
  static constexpr float kLargestStretch = 0.04f;
  // After running dry, playing starts again with one frame queued.
  static constexpr int32_t kResumeSamples = kSoundFrameSamples;
  static constexpr int32_t kHoldSamples = kSoundSampleRate / 100;  // 10 ms
  static constexpr int32_t kHoldCrossfade = kSoundSampleRate / 1000;

  SoundQueue();
  // One frame from the program.
  void Push(std::span<const int16_t> samples);
  // Drops what is queued; what was playing fades out at once (no hold).
  void Drop();
  // The device's next samples.
  void Fill(std::span<int16_t> out);
  size_t Queued() const { return count_; }

 private:
  float NextQueued();
  float NextHeld();
  float Underneath();
  void StartHolding();
  void Remember(float value);

  std::vector<int16_t> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  double position_ = 0;  // between ring_[head_] and the next sample
  bool started_ = false;
  bool playing_ = false;
  bool fadeIn_ = false;
  bool dropped_ = false;
  float last_ = 0;  // the last sample handed to the device
  float tail_ = 0;  // the level fading out
  float gain_ = 0;  // of the new samples while they fade in
  // The last output samples (a ring), and the loop made of them when the
  // queue ran dry.
  std::array<float, kHoldSamples + kHoldCrossfade> history_{};
  size_t historyAt_ = 0;
  std::array<float, kHoldSamples> hold_{};
  size_t holdAt_ = 0;
  float holdGain_ = 0;
  float holdIn_ = 1;  // of the held loop while it comes in
};

// Silent gaps, for the benchmarks: the sound is cut into 10 ms windows, a
// window is silent when every sample stays within kSilentLevel of zero, and
// a gap is a silent window that follows one that is not.
class SilentGapMeter {
 public:
  static constexpr int32_t kWindowSamples = kSoundSampleRate / 100;
  static constexpr int32_t kSilentLevel = 100;
  void Add(std::span<const int16_t> samples);
  int64_t Gaps() const { return gaps_; }

 private:
  int32_t inWindow_ = 0;
  bool loud_ = false;      // the window being filled
  bool lastLoud_ = false;  // the window before it
  int64_t gaps_ = 0;
};

}  // namespace quazmir
