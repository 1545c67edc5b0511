// Where the emulated sound goes. The sound unit makes one emulated frame of
// samples at a time (1/60 s of 16-bit mono at 48,000 Hz) and hands it to the
// sink a front end has installed: the window's audio device, or the WAV file
// of a headless script. With no sink installed nobody listens, and the sound
// unit mixes nothing.
#pragma once

#include <cstdint>
#include <span>

namespace quazmir {

constexpr int32_t kSoundSampleRate = 48000;
constexpr int32_t kSoundFrameSamples = 800;  // one emulated frame, 1/60 s

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // One frame's samples, exactly kSoundFrameSamples of them.
  virtual void PlaySoundFrame(std::span<const int16_t> samples) = 0;
};

void SetSoundSink(SoundSink* sink);  // nullptr: nobody listens
bool SoundListened();
// Hands the frame to the installed sink; nothing happens without one.
void PlaySoundFrame(std::span<const int16_t> samples);

}  // namespace quazmir
