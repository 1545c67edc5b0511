// Gamepads through SDL's game-controller support, plugged in and out at any
// time. The first pad stands for the joypad 1 keys and the second for the
// joypad 2 keys, each control by its place on the console's pad unless the
// player's settings give another (gamepad1.a = x); a control
// held down is a held key (keyboard.h), so it reaches the program only while
// the console picture is shown.
//
// The pads are SDL's, on the window's thread, and the keys the program's:
// the window's thread turns a pad's events into the controls that went down
// or up (PadChange), and the program's thread holds and lets go of their
// keys (ApplyPadChange).
#pragma once

#include <SDL.h>

#include <vector>

namespace quazmir {

constexpr int kGamepadCount = 2;

// A button of a pad that went down or up (the left stick's directions are
// the D-pad's): pad 1 or 2 and SDL's button. The program's thread finds
// the console button it stands for, by the player's settings.
struct PadChange {
  int joypad = 1;
  int button = 0;
  bool down = false;
};

// Starts SDL's game-controller support; the pads already plugged in arrive
// as events like those plugged in later. False when SDL cannot offer it.
bool OpenGamepads();
// Closes the pads and forgets the keys they held, once the program reads
// no more keys.
void CloseGamepads();
// Acts on a pad's event (plugged in or out, a button, the left stick), adding
// the controls that went down or up to `changes`; false for an event of
// anything else.
bool HandleGamepadEvent(const SDL_Event& event, std::vector<PadChange>& changes);
// Holds or lets go of the key a change stands for. A key that goes down on
// the console picture is pressed once as well, so a short tap that ends
// before the next frame is not lost. The key let go is the one held,
// whatever the program says now.
void ApplyPadChange(const PadChange& change);
// How many pads are in use now.
int GamepadsInUse();

}  // namespace quazmir
