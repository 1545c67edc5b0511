#include "platform/sound/sound_output.h"

#include "platform/host/frame_timing.h"
#include "platform/host/play_speed.h"

namespace quazmir {
namespace {

SoundSink* installedSink = nullptr;

}  // namespace

void SetSoundSink(SoundSink* sink) { installedSink = sink; }

bool SoundListened() { return installedSink != nullptr; }

// Fast-forward and rewind are silent: their frames would crowd the queue
// with sound out of time.
void PlaySoundFrame(std::span<const int16_t> samples) {
  if (installedSink == nullptr || CurrentPlaySpeed() != PlaySpeed::Normal) return;
  NoteSoundMade(samples);
  installedSink->PlaySoundFrame(samples);
}

}  // namespace quazmir
