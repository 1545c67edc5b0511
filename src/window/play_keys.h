// The keys held for fast-forward (the backquote) and rewind (Backspace)
// while the console picture is shown. Elsewhere they type as before.
#pragma once

#include <SDL.h>

namespace quazmir {

constexpr const char* kFastForwardTitle = "QUAZMIR - fast forward";
constexpr const char* kRewindTitle = "QUAZMIR - rewind";

struct PlayKeyOutcome {
  bool taken;         // the key was a play key, and goes no further
  bool changed;       // the speed changed: the title is to show it
  const char* title;  // the title while held, nullptr once let go
};

// A key going down (`down`) or up. Letting go of a play key is always taken
// back to the normal speed, wherever the program is by then.
PlayKeyOutcome HandlePlayKey(const SDL_KeyboardEvent& key, bool down);

}  // namespace quazmir
