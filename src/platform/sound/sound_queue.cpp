#include "platform/sound/sound_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quazmir {
namespace {

constexpr size_t kRingSamples = SoundQueue::kTrimSamples + 2 * kSoundFrameSamples;
constexpr float kTailDecay = 0.993f;       // about 3 ms to fade out
constexpr float kFadeInStep = 1.0f / 240;  // 5 ms to fade in
constexpr float kHoldDecay = 0.9998f;      // a held loop falls to 5% in 300 ms
constexpr float kHoldEnd = 1e-3f;          // and ends below this gain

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

void SoundQueue::Drop() {
  count_ = 0;
  dropped_ = true;
}

// The next queued sample, read slower than the device's rate when the
// queue is short: between two samples, at a fractional position.
float SoundQueue::NextQueued() {
  const float here = ring_[head_];
  const float next = count_ > 1 ? ring_[(head_ + 1) % ring_.size()] : here;
  const float value = here + static_cast<float>(position_) * (next - here);
  double step = 1.0;
  if (count_ < static_cast<size_t>(kStretchSamples)) {
    step -= kLargestStretch * (1.0 - static_cast<double>(count_) / kStretchSamples);
  }
  position_ += step;
  while (position_ >= 1.0 && count_ > 0) {
    position_ -= 1.0;
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  if (count_ == 0) position_ = 0;  // the next frame starts on its first sample
  return value;
}

// The loop: the last kHoldSamples played, the end of it crossfaded into the
// samples that led up to its start, so each turn joins without a jump.
void SoundQueue::StartHolding() {
  const size_t size = history_.size();
  const auto played = [&](size_t age) { return history_[(historyAt_ + age) % size]; };
  for (size_t i = 0; i < static_cast<size_t>(kHoldSamples); ++i) {
    hold_[i] = played(kHoldCrossfade + i);
  }
  for (size_t j = 0; j < static_cast<size_t>(kHoldCrossfade); ++j) {
    const float w = static_cast<float>(j + 1) / kHoldCrossfade;
    const size_t i = kHoldSamples - kHoldCrossfade + j;
    hold_[i] = (1.0f - w) * played(kHoldSamples + j) + w * played(j);
  }
  holdAt_ = 0;
  holdGain_ = dropped_ ? 0.0f : 1.0f;
  holdIn_ = 0;
}

float SoundQueue::NextHeld() {
  if (holdGain_ < kHoldEnd) return 0;
  const float value = holdGain_ * hold_[holdAt_];
  holdAt_ = (holdAt_ + 1) % hold_.size();
  holdGain_ *= kHoldDecay;
  return value;
}

void SoundQueue::Remember(float value) {
  history_[historyAt_] = value;
  historyAt_ = (historyAt_ + 1) % history_.size();
}

// What sounds beneath the queued samples: the last level fading out, with
// the held loop coming in over it once the queue has run dry.
float SoundQueue::Underneath() {
  if (holdGain_ < kHoldEnd) return tail_;
  const float held = NextHeld();
  holdIn_ = std::min(1.0f, holdIn_ + kFadeInStep);
  return holdIn_ * held + (1.0f - holdIn_) * tail_;
}

// While fading in, each output sample is the new sample faded in over what
// sounds beneath it; dry, it is that alone.
void SoundQueue::Fill(std::span<int16_t> out) {
  for (int16_t& sample : out) {
    const size_t resume = started_ ? kResumeSamples : kStartSamples;
    if (!playing_ && count_ >= resume) {
      playing_ = started_ = true;
      fadeIn_ = true;
      dropped_ = false;
    }
    if (fadeIn_) {
      tail_ = last_;
      gain_ = 0;
      fadeIn_ = false;
    }
    float value = 0;
    if (playing_ && count_ > 0) {
      gain_ = std::min(1.0f, gain_ + kFadeInStep);
      const float beneath = Underneath();
      value = gain_ * NextQueued() + (1.0f - gain_) * beneath;
      if (gain_ >= 1.0f) holdGain_ = 0;
    } else {
      if (playing_) {
        playing_ = false;  // ran dry: the last 10 ms go on
        tail_ = last_;
        StartHolding();
      }
      value = Underneath();
    }
    tail_ *= kTailDecay;
    last_ = std::clamp(value, -32768.0f, 32767.0f);
    Remember(last_);
    sample = static_cast<int16_t>(std::lround(last_));
  }
}

void SilentGapMeter::Add(std::span<const int16_t> samples) {
  for (int16_t sample : samples) {
    if (std::abs(sample) > kSilentLevel) loud_ = true;
    if (++inWindow_ < kWindowSamples) continue;
    if (!loud_ && lastLoud_) ++gaps_;
    lastLoud_ = loud_;
    loud_ = false;
    inWindow_ = 0;
  }
}

}  // namespace quazmir
