// The picture the console is drawn with, the designed one or the console's
// own: chosen for a cartridge by the front end's settings as it starts, and
// switched by the front end between two frames.
#pragma once

#include <string>

namespace quazmir {

// Asks the front end which picture the loaded cartridge starts with, and
// takes it.
void StartCartridgePicture();
// From the next frame on, the console's own picture or the designed one;
// the outcome in words.
std::string SwitchPicture(bool console);
// At a frame's end: tells the player once a run, while the designed
// picture is drawn, when the game does what only the console's own shows.
void TellPictureHint();

}  // namespace quazmir
