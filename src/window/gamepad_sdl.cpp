// The gamepads: SDL game controllers whose controls hold down the joypads'
// buttons, as the keyboard's keys do.
#include "window/gamepad_sdl.h"

#include <algorithm>
#include <iterator>

#include "platform/keyboard/keyboard.h"
#include "window/settings.h"

namespace quazmir {

namespace {

// The designed layout, by place as on the console's pad: the east face
// button is the console's A, the south one its B. The player's settings
// may give each button another; a button crosses to the keyboard as a
// button (PressButton), which puts the program's key for it into the buffer.
constexpr SDL_GameControllerButton kDesignedButtons[kJoypadButtons] = {
    SDL_CONTROLLER_BUTTON_B,          // A
    SDL_CONTROLLER_BUTTON_A,          // B
    SDL_CONTROLLER_BUTTON_BACK,       // Select
    SDL_CONTROLLER_BUTTON_START,      // Start
    SDL_CONTROLLER_BUTTON_DPAD_UP,    // Up
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  // Down
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  // Left
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT  // Right
};
constexpr int kControls = SDL_CONTROLLER_BUTTON_MAX;

// The left stick holds a direction once it is past half way, and lets go
// when it comes back within a quarter, so a stick near the edge does not
// flutter. Its directions are the D-pad's buttons.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 8192;
enum StickDirection { kStickUp, kStickDown, kStickLeft, kStickRight, kStickDirections };
constexpr SDL_GameControllerButton kStickButtons[kStickDirections] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

struct Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  bool buttons[kControls] = {};       // by SDL's button
  bool stick[kStickDirections] = {};  // the stick's directions
  bool down[kControls] = {};          // each button as last reported
};

Pad pads[kGamepadCount];
bool opened = false;
// On the program's thread: the joypad button each control of each pad holds
// down, pad 0 for none. CloseGamepads clears it on the window's thread,
// while the program's thread waits for that thread to end.
JoypadButton heldButtons[kGamepadCount][kControls];

Pad* PadOf(SDL_JoystickID id) {
  for (Pad& pad : pads) {
    if (pad.controller != nullptr && pad.id == id) return &pad;
  }
  return nullptr;
}

// Reports each button whose controls have changed.
void UpdateKeys(Pad& pad, std::vector<PadChange>& changes) {
  const int joypad = static_cast<int>(&pad - pads) + 1;
  bool down[kControls];
  std::copy(std::begin(pad.buttons), std::end(pad.buttons), down);
  for (int direction = 0; direction < kStickDirections; ++direction) {
    down[kStickButtons[direction]] = down[kStickButtons[direction]] || pad.stick[direction];
  }
  for (int button = 0; button < kControls; ++button) {
    if (down[button] == pad.down[button]) continue;
    pad.down[button] = down[button];
    changes.push_back(PadChange{joypad, button, down[button]});
  }
}

// The console button a pad's button holds: the player's own, else the
// designed one unless the player gave that to another; -1 for none.
int BitOf(int joypad, int button) {
  const auto& given = playerSettings.now.padButtons[joypad - 1];
  for (int bit = 0; bit < kJoypadButtons; ++bit) {
    if (given[bit] == button) return bit;
  }
  for (int bit = 0; bit < kJoypadButtons; ++bit) {
    if (!given[bit] && kDesignedButtons[bit] == button) return bit;
  }
  return -1;
}

void LetGo(Pad& pad, std::vector<PadChange>& changes) {
  for (bool& button : pad.buttons) button = false;
  for (bool& direction : pad.stick) direction = false;
  UpdateKeys(pad, changes);
}

void PlugIn(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (PadOf(id) != nullptr) return;  // announced once more
  for (Pad& pad : pads) {
    if (pad.controller != nullptr) continue;
    pad = Pad{};
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (pad.controller == nullptr) return;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
    return;
  }
  // A third pad stands for nothing.
}

void Unplug(SDL_JoystickID id, std::vector<PadChange>& changes) {
  Pad* pad = PadOf(id);
  if (pad == nullptr) return;
  LetGo(*pad, changes);
  SDL_GameControllerClose(pad->controller);
  *pad = Pad{};
}

// The stick's direction on one axis: pressed past kStickPress, kept until
// back within kStickRelease.
bool StickHolds(bool before, int value) {
  return before ? value > kStickRelease : value > kStickPress;
}

void MoveStick(Pad& pad, SDL_GameControllerAxis axis, int value, std::vector<PadChange>& changes) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad.stick[kStickLeft] = StickHolds(pad.stick[kStickLeft], -value);
    pad.stick[kStickRight] = StickHolds(pad.stick[kStickRight], value);
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad.stick[kStickUp] = StickHolds(pad.stick[kStickUp], -value);
    pad.stick[kStickDown] = StickHolds(pad.stick[kStickDown], value);
  } else {
    return;
  }
  UpdateKeys(pad, changes);
}

}  // namespace

bool OpenGamepads() {
  if (opened) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  SDL_GameControllerEventState(SDL_ENABLE);
  opened = true;
  return true;
}

// Closed once the program reads no more keys: what the pads still hold is
// let go of by nobody, and forgotten.
void CloseGamepads() {
  if (!opened) return;
  std::vector<PadChange> ignored;
  for (Pad& pad : pads) {
    if (pad.controller != nullptr) Unplug(pad.id, ignored);
  }
  for (auto& buttons : heldButtons) {
    for (JoypadButton& button : buttons) button = {0, 0};
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  opened = false;
}

bool HandleGamepadEvent(const SDL_Event& event, std::vector<PadChange>& changes) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      PlugIn(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Unplug(event.cdevice.which, changes);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = PadOf(event.cbutton.which);
      const int button = event.cbutton.button;
      if (pad != nullptr && button >= 0 && button < kControls) {
        pad->buttons[button] = event.cbutton.state == SDL_PRESSED;
        UpdateKeys(*pad, changes);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = PadOf(event.caxis.which); pad != nullptr) {
        MoveStick(*pad, static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value,
                  changes);
      }
      return true;
    default:
      return false;
  }
}

void ApplyPadChange(const PadChange& change) {
  if (change.joypad < 1 || change.joypad > kGamepadCount || change.button < 0 ||
      change.button >= kControls) {
    return;
  }
  JoypadButton& held = heldButtons[change.joypad - 1][change.button];
  if (change.down == (held.pad != 0)) return;
  if (change.down) {
    const int bit = BitOf(change.joypad, change.button);
    if (bit < 0) return;
    // A button the program gives no key holds nothing.
    if (!PressButton({change.joypad, bit})) return;
    held = {change.joypad, bit};
  } else {
    ReleaseButton(held);
    held = {0, 0};
  }
}

int GamepadsInUse() {
  int count = 0;
  for (const Pad& pad : pads) count += pad.controller != nullptr;
  return count;
}

}  // namespace quazmir
