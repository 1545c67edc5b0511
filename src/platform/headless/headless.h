// The headless runner: the program with a virtual display and keys from a
// script (the window, its other front end, is declared in window/window.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/host/program_end.h"

namespace quazmir {

// quazmir-headless SCRIPT. Script commands, one a line, '#' starts a
// comment: type TEXT, key NAME..., hold NAME... (pressed, then held down),
// release NAME..., polls N, screenshot FILE, stats FILE, audio FILE (every
// frame's sound from then on, as a WAV file), save DIR, load DIR and reset
// (carried out by the program at the frame's end; before a cartridge runs
// they end the run with status 2), stop. Exit status: the
// program's own (0), 2 for a bad script or an output file that cannot be
// written (with the line number and the reason on standard error), 3 when
// the program reads the keyboard after the script has run out, 0 after
// stop.
int RunHeadless(int argc, char** argv, ProgramMain program);

// The same runner in-process, on a script given as text; what the runner
// prints goes to *messages when it is not null.
int RunHeadlessScript(std::string_view script, ProgramMain program,
                      std::string* messages = nullptr);

}  // namespace quazmir
