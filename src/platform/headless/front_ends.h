// The two front ends that run the program: a real window, and a headless
// runner with a virtual display and keys from a script.
#pragma once

#include <string>
#include <string_view>

namespace quazmir {

// The program itself: runs the main sequence and returns the exit status
// (it ends through ProgramEnd, caught inside).
using ProgramMain = int (*)();

// quazmir: the SDL window titled "QUAZMIR". After an error end (a status
// other than 0) the last picture stays up until a key or the close button.
int RunWindow(ProgramMain program);
// The host folder where F12 saves the window's pictures.
std::string ScreenshotFolder();

// quazmir-headless SCRIPT. Script commands, one a line, '#' starts a
// comment: type TEXT, key NAME..., hold NAME... (pressed, then held down),
// release NAME..., polls N, screenshot FILE, stats FILE, audio FILE (every
// frame's sound from then on, as a WAV file), stop. Exit status: the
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
