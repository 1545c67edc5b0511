// The window host's machine keys on the console picture: save, load, the
// slot, reset, the picture switch, the volume, and pause.
#include <SDL.h>

#include <string>

#include "platform/host/machine_requests.h"
#include "window/picture_switch.h"
#include "window/player_keys.h"
#include "window/volume.h"
#include "window/window_host.h"

namespace quazmir {

// On the console picture F5 saves, F7 loads, F6 picks the next slot, F3
// resets, Pause pauses, F9 switches the picture and - and = step the volume:
// the front end's keys, like F11 and F12, never put into the keyboard
// buffer. Elsewhere (the debugger's watch slots, a typed name) and with Alt
// or Ctrl they are the program's keys.
bool WindowHost::HandleMachineKey(const SDL_KeyboardEvent& key) {
  if (!MachineKeysOpen() || (key.keysym.mod & (KMOD_ALT | KMOD_CTRL)) != 0) return false;
  MachineAction action = MachineAction::Save;
  switch (key.keysym.sym) {
    case SDLK_PAUSE:
      if (key.repeat == 0) TogglePause();
      return true;
    case SDLK_F6:
      if (key.repeat == 0) ShowMessage("slot " + std::to_string(NextSlot()));
      return true;
    case SDLK_F9:
      if (key.repeat == 0) SwitchPictureKey();
      return true;
    case SDLK_MINUS:
    case SDLK_EQUALS:
      // Their text input, which follows, is no key of the game's.
      droppedText_ = TextOfKey(key.keysym.sym);
      if (key.repeat == 0) ShowMessage(StepVolume(key.keysym.sym == SDLK_MINUS ? -1 : 1));
      return true;
    case SDLK_F5:
      action = MachineAction::Save;
      break;
    case SDLK_F7:
      action = MachineAction::Load;
      break;
    case SDLK_F3:
      action = MachineAction::Reset;
      break;
    default:
      return false;
  }
  // Carried out at the next frame end (after the pause, while paused).
  if (key.repeat == 0) RequestMachine(MachineRequest{action, CurrentSlot(), {}});
  return true;
}

void WindowHost::TogglePause() {
  paused_ = !paused_;
  SetBaseTitle(paused_ ? kPausedTitle : kTitle);
}

}  // namespace quazmir
