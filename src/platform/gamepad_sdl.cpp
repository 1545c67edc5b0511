// The gamepads: SDL game controllers whose controls hold down the keys of
// the joypads, as the keyboard's keys do.
#include "platform/gamepad_sdl.h"

#include <string>

#include "platform/keyboard.h"

namespace quazmir {

namespace {

// A key of the program's keyboard: a character, or an extended key's scan
// code.
struct PadKeyCode {
  bool extended;
  char code;
};

struct PadButtonKeys {
  SDL_GameControllerButton button;
  PadKeyCode keys[kGamepadCount];  // first pad, second pad
};

// By place, as on the console's pad: the east face button is the console's
// A, the south one its B.
constexpr PadButtonKeys kPadLayout[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, {{true, static_cast<char>(kScanUp)}, {false, 'W'}}},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {{true, static_cast<char>(kScanDown)}, {false, 'S'}}},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {{true, static_cast<char>(kScanLeft)}, {false, 'A'}}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {{true, static_cast<char>(kScanRight)}, {false, 'D'}}},
    {SDL_CONTROLLER_BUTTON_B, {{false, 'M'}, {false, '4'}}},      // A
    {SDL_CONTROLLER_BUTTON_A, {{false, 'N'}, {false, '3'}}},      // B
    {SDL_CONTROLLER_BUTTON_START, {{false, 'B'}, {false, '2'}}},  // Start
    {SDL_CONTROLLER_BUTTON_BACK, {{false, 'V'}, {false, '1'}}},   // Select
};
constexpr int kControls = sizeof kPadLayout / sizeof kPadLayout[0];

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
  bool held[kControls] = {};          // the keys this pad holds down
};

Pad pads[kGamepadCount];
bool opened = false;

std::string KeyText(const PadKeyCode& code) {
  return code.extended ? ExtendedKey(static_cast<uint8_t>(code.code)) : std::string(1, code.code);
}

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

// Holds or lets go of each key whose controls have changed. A key that goes
// down on the console picture is pressed once as well, so a short tap that
// ends before the next frame is not lost.
void UpdateKeys(Pad& pad) {
  const int slot = static_cast<int>(&pad - pads);
  for (int row = 0; row < kControls; ++row) {
    bool down = pad.buttons[row];
    if (row < kStickDirections) down = down || pad.stick[row];
    if (down == pad.held[row]) continue;
    pad.held[row] = down;
    const std::string key = KeyText(kPadLayout[row].keys[slot]);
    if (down) {
      HoldKey(key);
      if (HeldKeysRepeat()) PushKey(key);
    } else {
      ReleaseKey(key);
    }
  }
}

void LetGo(Pad& pad) {
  for (bool& button : pad.buttons) button = false;
  for (bool& direction : pad.stick) direction = false;
  UpdateKeys(pad);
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

void Unplug(SDL_JoystickID id) {
  Pad* pad = PadOf(id);
  if (pad == nullptr) return;
  LetGo(*pad);
  SDL_GameControllerClose(pad->controller);
  *pad = Pad{};
}

// The stick's direction on one axis: pressed past kStickPress, kept until
// back within kStickRelease.
bool StickHolds(bool before, int value) {
  return before ? value > kStickRelease : value > kStickPress;
}

void MoveStick(Pad& pad, SDL_GameControllerAxis axis, int value) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad.stick[kStickLeft] = StickHolds(pad.stick[kStickLeft], -value);
    pad.stick[kStickRight] = StickHolds(pad.stick[kStickRight], value);
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad.stick[kStickUp] = StickHolds(pad.stick[kStickUp], -value);
    pad.stick[kStickDown] = StickHolds(pad.stick[kStickDown], value);
  } else {
    return;
  }
  UpdateKeys(pad);
}

}  // namespace

bool OpenGamepads() {
  if (opened) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  SDL_GameControllerEventState(SDL_ENABLE);
  opened = true;
  return true;
}

void CloseGamepads() {
  if (!opened) return;
  for (Pad& pad : pads) {
    if (pad.controller != nullptr) Unplug(pad.id);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  opened = false;
}

bool HandleGamepadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      PlugIn(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Unplug(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = PadOf(event.cbutton.which);
      const int row = RowOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (pad != nullptr && row >= 0) {
        pad->buttons[row] = event.cbutton.state == SDL_PRESSED;
        UpdateKeys(*pad);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = PadOf(event.caxis.which); pad != nullptr) {
        MoveStick(*pad, static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value);
      }
      return true;
    default:
      return false;
  }
}

int GamepadsInUse() {
  int count = 0;
  for (const Pad& pad : pads) count += pad.controller != nullptr;
  return count;
}

}  // namespace quazmir
