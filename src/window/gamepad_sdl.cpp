// The gamepads: SDL game controllers whose controls hold down the keys of
// the joypads, as the keyboard's keys do.
#include "window/gamepad_sdl.h"

#include <string>

#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

// Which console button each control is, by the button's bit in the
// console's report; the key that holds it comes from the program
// (JoypadButtonKey).
struct PadControl {
  SDL_GameControllerButton button;
  int bit;
};

// By place, as on the console's pad: the east face button is the console's
// A, the south one its B.
constexpr PadControl kPadLayout[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 4},     // Up
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 5},   // Down
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 6},   // Left
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 7},  // Right
    {SDL_CONTROLLER_BUTTON_B, 0},           // A
    {SDL_CONTROLLER_BUTTON_A, 1},           // B
    {SDL_CONTROLLER_BUTTON_START, 3},       // Start
    {SDL_CONTROLLER_BUTTON_BACK, 2},        // Select
};
constexpr int kControls = kPadControls;
static_assert(sizeof kPadLayout / sizeof kPadLayout[0] == kControls);

// The left stick holds a direction once it is past half way, and lets go
// when it comes back within a quarter, so a stick near the edge does not
// flutter.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 8192;

// The stick's directions share the first four rows with the D-pad.
enum StickDirection { kStickUp, kStickDown, kStickLeft, kStickRight, kStickDirections };
static_assert(kPadLayout[kStickUp].button == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              kPadLayout[kStickDown].button == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              kPadLayout[kStickLeft].button == SDL_CONTROLLER_BUTTON_DPAD_LEFT &&
              kPadLayout[kStickRight].button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

struct Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  bool buttons[kControls] = {};       // by kPadLayout's rows
  bool stick[kStickDirections] = {};  // the stick's directions
  bool down[kControls] = {};          // each row as last reported
};

Pad pads[kGamepadCount];
bool opened = false;
// On the program's thread: the key each row of each pad holds down, or "".
// CloseGamepads clears it on the window's thread, while the program's thread
// waits for that thread to end.
std::string heldKeys[kGamepadCount][kControls];

int RowOf(SDL_GameControllerButton button) {
  for (int row = 0; row < kControls; ++row) {
    if (kPadLayout[row].button == button) return row;
  }
  return -1;
}

Pad* PadOf(SDL_JoystickID id) {
  for (Pad& pad : pads) {
    if (pad.controller != nullptr && pad.id == id) return &pad;
  }
  return nullptr;
}

// Reports each row whose controls have changed.
void UpdateKeys(Pad& pad, std::vector<PadChange>& changes) {
  const int joypad = static_cast<int>(&pad - pads) + 1;
  for (int row = 0; row < kControls; ++row) {
    bool down = pad.buttons[row];
    if (row < kStickDirections) down = down || pad.stick[row];
    if (down == pad.down[row]) continue;
    pad.down[row] = down;
    changes.push_back(PadChange{joypad, row, kPadLayout[row].bit, down});
  }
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
  for (auto& keys : heldKeys) {
    for (std::string& key : keys) key.clear();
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
      const int row = RowOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (pad != nullptr && row >= 0) {
        pad->buttons[row] = event.cbutton.state == SDL_PRESSED;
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
  if (change.joypad < 1 || change.joypad > kGamepadCount || change.row < 0 ||
      change.row >= kControls) {
    return;
  }
  std::string& held = heldKeys[change.joypad - 1][change.row];
  if (change.down == !held.empty()) return;
  if (change.down) {
    held = JoypadButtonKey(change.joypad, change.bit);
    HoldKey(held);
    if (ConsolePictureShown()) PushKey(held);
  } else {
    ReleaseKey(held);
    held.clear();
  }
}

int GamepadsInUse() {
  int count = 0;
  for (const Pad& pad : pads) count += pad.controller != nullptr;
  return count;
}

}  // namespace quazmir
