// F9 on the console picture: the console's own picture on and off while a
// game runs, switched between two frames and kept in the cartridge's own
// section of the settings (picture = console), which its next start takes.
// The machine stays as the command line or the settings chose it.
#pragma once

#include "platform/host/host.h"

namespace quazmir {

// The picture the settings give the cartridge that has just started.
PictureChoice StartingPicture();
// F9: asks for the other picture at the frame's end and keeps the choice.
void SwitchPictureKey();

}  // namespace quazmir
