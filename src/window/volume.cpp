#include "window/volume.h"

#include <algorithm>

#include "platform/host/program_end.h"
#include "window/settings.h"
#include "window/sound_sdl.h"

namespace quazmir {

namespace {

constexpr int kVolumeStep = 10;
constexpr int kLoudest = 100;

}  // namespace

void ApplyVolume() { SetWindowVolume(playerSettings.now.volume); }

// Kept where it was given: in the cartridge's own section when that has a
// volume, else in the common lines.
std::string StepVolume(int direction) {
  int& volume = playerSettings.now.volume;
  volume = std::clamp(volume + direction * kVolumeStep, 0, kLoudest);
  ApplyVolume();
  const auto section = playerSettings.file.cartridges.find(playerSettings.cartridgeKey);
  const bool own = section != playerSettings.file.cartridges.end() && section->second.volume;
  std::string reason;
  if (!ChangeSetting(own, "volume", std::to_string(volume), reason)) {
    WriteWarningLine("the volume cannot be kept in " + playerSettings.path + ": " + reason);
  }
  return "volume " + std::to_string(volume);
}

}  // namespace quazmir
