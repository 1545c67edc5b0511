#include "platform/sound/sound_queue.h"

#include <algorithm>
#include <cmath>

namespace quazmir {
namespace {

constexpr size_t kRingSamples = SoundQueue::kTrimSamples + 2 * kSoundFrameSamples;
constexpr float kTailDecay = 0.993f;       // about 3 ms to fade out
constexpr float kFadeInStep = 1.0f / 240;  // 5 ms to fade in

}  // namespace

SoundQueue::SoundQueue() : ring_(kRingSamples, 0) {}

void SoundQueue::Push(std::span<const int16_t> samples) {
  for (int16_t sample : samples) {
    ring_[(head_ + count_) % ring_.size()] = sample;
    if (count_ < ring_.size()) {
      ++count_;
    } else {
      head_ = (head_ + 1) % ring_.size();
    }
  }
  if (count_ > static_cast<size_t>(kTrimSamples)) {
    const size_t dropped = count_ - kStartSamples;
    head_ = (head_ + dropped) % ring_.size();
    count_ -= dropped;
    fadeIn_ = true;  // the cut is bridged like a new start
  }
}

void SoundQueue::Drop() { count_ = 0; }

// While fading in, each output sample is the new sample faded in over the
// tail of the last output fading out; dry, it is the tail alone.
void SoundQueue::Fill(std::span<int16_t> out) {
  for (int16_t& sample : out) {
    if (!playing_ && count_ >= static_cast<size_t>(kStartSamples)) {
      playing_ = true;
      fadeIn_ = true;
    }
    if (fadeIn_) {
      tail_ = last_;
      gain_ = 0;
      fadeIn_ = false;
    }
    float value = tail_;
    if (playing_ && count_ > 0) {
      gain_ = std::min(1.0f, gain_ + kFadeInStep);
      value = gain_ * ring_[head_] + (1.0f - gain_) * tail_;
      head_ = (head_ + 1) % ring_.size();
      --count_;
    } else if (playing_) {
      playing_ = false;  // ran dry: from here the last level fades out
      value = tail_ = last_;
    }
    tail_ *= kTailDecay;
    last_ = std::clamp(value, -32768.0f, 32767.0f);
    sample = static_cast<int16_t>(std::lround(last_));
  }
}

}  // namespace quazmir
