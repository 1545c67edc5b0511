/*
 * Holds the current speed and the rewind offer as two plain values, kept as last set until
 * ResetPlaySpeed restores the starting ones.
 */
#include "platform/host/play_speed.h"

namespace quazmir {
namespace {

PlaySpeed playSpeed = PlaySpeed::Normal;
bool rewindOffered = false;

}  // namespace

void SetPlaySpeed(PlaySpeed speed) { playSpeed = speed; }

PlaySpeed CurrentPlaySpeed() { return playSpeed; }

void OfferRewind(bool offered) { rewindOffered = offered; }

bool RewindOffered() { return rewindOffered; }

void ResetPlaySpeed() {
  playSpeed = PlaySpeed::Normal;
  rewindOffered = false;
}

}  // namespace quazmir
