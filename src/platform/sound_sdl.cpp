// The window's audio device. Frames are queued into a ring that SDL's audio
// thread drains; playing starts once about 50 ms are queued. When frames
// come late (a slow machine, the debugger, the title screens) the ring runs
// dry and the last level fades out instead of breaking off with a click;
// when they come again they fade in over the tail. A ring that has grown
// past 150 ms is cut back to 50 ms the same way.
#include "platform/sound_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "platform/sound_output.h"

namespace quazmir {
namespace {

constexpr int32_t kStartSamples = kSoundSampleRate / 20;     // 50 ms queued before playing
constexpr int32_t kTrimSamples = kSoundSampleRate * 3 / 20;  // 150 ms: too far behind
constexpr int32_t kRingSamples = kTrimSamples + 2 * kSoundFrameSamples;
constexpr int kDeviceSamples = 512;        // SDL's buffer, about 11 ms
constexpr float kTailDecay = 0.993f;       // about 3 ms to fade out
constexpr float kFadeInStep = 1.0f / 240;  // 5 ms to fade in

class SdlSound : public SoundSink {
 public:
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kSoundSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = &SdlSound::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    ring_.assign(kRingSamples, 0);
    head_ = 0;
    count_ = 0;
    playing_ = false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
  }

  bool IsOpen() const { return device_ != 0; }

  void PlaySoundFrame(std::span<const int16_t> samples) override {
    SDL_LockAudioDevice(device_);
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
    SDL_UnlockAudioDevice(device_);
  }

  // Off: the queue is dropped and, as when it runs dry, the last level
  // fades out; nothing reaches the ring any more.
  void Silence() {
    SDL_LockAudioDevice(device_);
    count_ = 0;
    SDL_UnlockAudioDevice(device_);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlSound*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(int16_t)));
  }

  // While fading in, each output sample is the new sample faded in over
  // the tail of the last output fading out; dry, it is the tail alone.
  void Fill(int16_t* out, int samples) {
    for (int i = 0; i < samples; ++i) {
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
      out[i] = static_cast<int16_t>(std::lround(last_));
    }
  }

  SDL_AudioDeviceID device_ = 0;
  // Shared with the audio thread, under the device's lock.
  std::vector<int16_t> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  bool playing_ = false;
  bool fadeIn_ = false;
  // The audio thread's own.
  float last_ = 0;
  float tail_ = 0;
  float gain_ = 0;
};

SdlSound windowSound;
bool soundOn = true;

}  // namespace

void OpenWindowSound() {
  if (!windowSound.Open()) {
    std::cerr << "quazmir: no sound device, running silent (" << SDL_GetError() << ")" << std::endl;
    return;
  }
  soundOn = true;
  SetSoundSink(&windowSound);
}

void CloseWindowSound() {
  SetSoundSink(nullptr);
  windowSound.Close();
}

void ToggleWindowSound() {
  if (!windowSound.IsOpen()) return;
  soundOn = !soundOn;
  if (soundOn) {
    SetSoundSink(&windowSound);
  } else {
    SetSoundSink(nullptr);
    windowSound.Silence();
  }
}

}  // namespace quazmir
