#include "platform/host/play_speed.h"

namespace quazmir {
namespace {

PlaySpeed playSpeed = PlaySpeed::Normal;

}  // namespace

void SetPlaySpeed(PlaySpeed speed) { playSpeed = speed; }

PlaySpeed CurrentPlaySpeed() { return playSpeed; }

void ResetPlaySpeed() { playSpeed = PlaySpeed::Normal; }

}  // namespace quazmir
