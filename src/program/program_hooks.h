// The hooks through which the layers below reach the program.
#pragma once

namespace quazmir {

// Installs every hook the program gives the layers below: the error handler
// of the file layer (the recovery), the close handler of the program's end
// (the scratch files removed), and the keyboard's two joypad hooks (which
// held keys are joypad keys, and which key a gamepad button stands for).
// The main sequence calls it first of all; tests and fuzz targets that run
// the program's own code call it after their reset, which removes them.
void InstallProgramHooks();

}  // namespace quazmir
