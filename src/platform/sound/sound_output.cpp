/*
 * Each frame goes to the one installed sink after NoteSoundMade has seen it; without a sink both
 * are skipped. The sink is not owned.
 */
#include "platform/sound/sound_output.h"

#include "platform/host/frame_timing.h"

namespace quazmir {
namespace {

SoundSink* installedSink = nullptr;

}  // namespace

void SetSoundSink(SoundSink* sink) { installedSink = sink; }

bool SoundListened() { return installedSink != nullptr; }

void PlaySoundFrame(std::span<const int16_t> samples) {
  if (installedSink == nullptr) return;
  NoteSoundMade(samples);
  installedSink->PlaySoundFrame(samples);
}

}  // namespace quazmir
