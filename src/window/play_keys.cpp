/*
 * Turns a held key into a play speed: the press sets the key's own speed, the release sets Normal,
 * and the current speed links the two.
 */
#include "window/play_keys.h"

#include "platform/host/machine_requests.h"
#include "platform/host/play_speed.h"

namespace quazmir {
namespace {

struct PlayKey {
  SDL_Keycode key;
  PlaySpeed speed;
  const char* title;
};

constexpr PlayKey kPlayKeys[] = {
    {SDLK_BACKQUOTE, PlaySpeed::FastForward, kFastForwardTitle},
    {SDLK_BACKSPACE, PlaySpeed::Rewind, kRewindTitle},
};

const PlayKey* FindPlayKey(SDL_Keycode key) {
  for (const PlayKey& playKey : kPlayKeys) {
    if (playKey.key == key) return &playKey;
  }
  return nullptr;
}

}  // namespace

PlayKeyOutcome HandlePlayKey(const SDL_KeyboardEvent& key, bool down) {
  const PlayKey* playKey = FindPlayKey(key.keysym.sym);
  if (playKey == nullptr) return {false, false, nullptr};
  if (!down) {
    // With both keys down the later press wins: once Backspace has set Rewind, letting go of the
    // backquote changes nothing.
    if (CurrentPlaySpeed() != playKey->speed) return {false, false, nullptr};
    SetPlaySpeed(PlaySpeed::Normal);
    return {true, true, nullptr};
  }
  const bool modified = (key.keysym.mod & (KMOD_ALT | KMOD_CTRL)) != 0;
  if (!MachineKeysOpen() || modified) return {false, false, nullptr};
  // A repeat is still taken, but neither sets the speed nor reports a change.
  if (key.repeat != 0 || CurrentPlaySpeed() == playKey->speed) return {true, false, nullptr};
  SetPlaySpeed(playKey->speed);
  return {true, true, playKey->title};
}

}  // namespace quazmir
