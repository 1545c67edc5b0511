// The queue between the emulated frames and an audio device that drains it
// from a thread of its own (the caller holds the device's lock around every
// call). Playing starts once about 50 ms are queued. When frames come late
// the queue runs dry and the last level fades out instead of breaking off
// with a click; when they come again they fade in over that tail. A queue
// that has grown past 150 ms is cut back to 50 ms the same way.
#pragma once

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

  SoundQueue();
  // One frame from the program.
  void Push(std::span<const int16_t> samples);
  // Drops what is queued; what was playing fades out.
  void Drop();
  // The device's next samples.
  void Fill(std::span<int16_t> out);
  size_t Queued() const { return count_; }

 private:
  std::vector<int16_t> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  bool playing_ = false;
  bool fadeIn_ = false;
  float last_ = 0;  // the last sample handed to the device
  float tail_ = 0;  // the level fading out
  float gain_ = 0;  // of the new samples while they fade in
};

}  // namespace quazmir
