// The window's volume: - and = on the console picture step it down and up
// by 10 between 0 and 100, and the settings keep it. F11 stays the mute.
#pragma once

#include <string>

namespace quazmir {

// The settings' volume to the sound device.
void ApplyVolume();
// One step down (-1) or up (+1); the words to show ("volume 70").
std::string StepVolume(int direction);

}  // namespace quazmir
