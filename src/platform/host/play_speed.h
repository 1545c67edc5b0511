// Fast-forward and rewind: held by a front end's keys while the console
// picture is shown, and read by the program at every frame end. The sound
// is muted at either.
#pragma once

#include <cstdint>

namespace quazmir {

enum class PlaySpeed : uint8_t { Normal, FastForward, Rewind };

// The most frames a second fast-forward runs, as a multiple of the console's.
constexpr int32_t kFastForwardTimes = 8;

void SetPlaySpeed(PlaySpeed speed);
PlaySpeed CurrentPlaySpeed();
// Whether the front end can rewind (the window can, a script cannot): only
// then does the program keep copies of the machine to go back to.
void OfferRewind(bool offered);
bool RewindOffered();

void ResetPlaySpeed();

}  // namespace quazmir
