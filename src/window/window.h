// The window, the program's front end for a player: the SDL window titled
// "QUAZMIR", its sound device and the gamepads.
#pragma once

#include <string>

#include "platform/host/program_end.h"

namespace quazmir {

// quazmir: the SDL window titled "QUAZMIR". After an error end (a status
// other than 0) the last picture stays up until a key or the close button.
int RunWindow(ProgramMain program);
// The host folder where F12 saves the window's pictures.
std::string ScreenshotFolder();

}  // namespace quazmir
