// Gamepads through SDL's game-controller support, plugged in and out at any
// time. The first pad stands for the joypad 1 keys and the second for the
// joypad 2 keys, each control by its place on the console's pad; a control
// held down is a held key (keyboard.h), so it reaches the program only while
// the console picture is shown.
#pragma once

#include <SDL.h>

namespace quazmir {

constexpr int kGamepadCount = 2;

// Starts SDL's game-controller support; the pads already plugged in arrive
// as events like those plugged in later. False when SDL cannot offer it.
bool OpenGamepads();
// Lets go of every held control and closes the pads.
void CloseGamepads();
// Acts on a pad's event (plugged in or out, a button, the left stick);
// false for an event of anything else.
bool HandleGamepadEvent(const SDL_Event& event);
// How many pads are in use now.
int GamepadsInUse();

}  // namespace quazmir
