// The keys the player's settings give the joypads' buttons (joypad1.a = Z),
// on the console picture only: a key given a button holds that button (and
// presses its designed key), as a gamepad's button does, and a designed joypad key whose
// button was given another key stands for nothing there. Elsewhere, and
// with no settings, every key does what it does by design.
#pragma once

#include <SDL.h>

namespace quazmir {

// A key going down; true when it is taken here (it and its text input
// reach the program no further). A repeat is taken without a new press.
bool PlayerKeyDown(const SDL_Keysym& key, bool repeat);
// A key going up; true when it let go of a key held through the settings.
bool PlayerKeyUp(const SDL_Keysym& key);
// The character whose text input may follow a key (a keypad digit's with
// Num Lock on), 0 for none.
char TextOfKey(SDL_Keycode key);
void ResetPlayerKeys();

}  // namespace quazmir
