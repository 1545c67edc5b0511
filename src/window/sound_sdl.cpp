// The window's audio device: SDL's audio thread drains a sound queue that
// the program fills a frame at a time.
#include "window/sound_sdl.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <iostream>
#include <vector>

#include "platform/host/frame_timing.h"
#include "platform/sound/sound_output.h"
#include "platform/sound/sound_queue.h"

namespace quazmir {
namespace {

// SDL's buffer: 10 ms, a whole number of milliseconds, so that the drivers
// paced by a timer (SDL's disk and dummy devices) keep the true rate.
constexpr int kDeviceSamples = kSoundSampleRate / 100;
constexpr int kFullVolume = 100;

// The sound library writes its own lines on standard error while SDL looks
// for a device (eight of them without a sound card); the window says what
// matters in one line of its own instead. SDL loads the same library, so
// the handler set here is the one it reaches.
void QuietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

class SdlSound : public SoundSink {
 public:
  bool Open() {
    snd_lib_error_set_handler(QuietSoundLibrary);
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

  // The volume scales the samples as they are queued, so a change is heard
  // once what is queued has played (some 50 ms).
  void PlaySoundFrame(std::span<const int16_t> samples) override {
    if (volume_ != kFullVolume) {
      scaled_.assign(samples.begin(), samples.end());
      for (int16_t& sample : scaled_) {
        sample = static_cast<int16_t>(sample * volume_ / kFullVolume);
      }
      samples = scaled_;
    }
    SDL_LockAudioDevice(device_);
    queue_.Push(samples);
    SDL_UnlockAudioDevice(device_);
  }

  void SetVolume(int percent) { volume_ = percent; }

  void Silence() {
    SDL_LockAudioDevice(device_);
    queue_.Drop();
    SDL_UnlockAudioDevice(device_);
  }

 private:
  // SDL holds the device's lock while it calls back.
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes) {
    const std::span<int16_t> out(reinterpret_cast<int16_t*>(stream), bytes / sizeof(int16_t));
    static_cast<SdlSound*>(self)->queue_.Fill(out);
    NoteSoundPlayed(out);
  }

  SDL_AudioDeviceID device_ = 0;
  SoundQueue queue_;
  int volume_ = kFullVolume;     // percent, set and used on the program's thread
  std::vector<int16_t> scaled_;  // a frame's samples at the volume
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

bool WindowSoundOpen() { return windowSound.IsOpen(); }

void SetWindowVolume(int percent) { windowSound.SetVolume(percent); }

// Off: nothing is mixed any more and what is queued fades out.
bool ToggleWindowSound() {
  if (!windowSound.IsOpen()) return false;
  soundOn = !soundOn;
  if (soundOn) {
    SetSoundSink(&windowSound);
  } else {
    SetSoundSink(nullptr);
    windowSound.Silence();
  }
  return soundOn;
}

}  // namespace quazmir
