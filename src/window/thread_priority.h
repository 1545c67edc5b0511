// The priorities of the threads a frame waits on: the program's thread,
// which runs the emulation, and the window's thread, which shows each
// picture, are raised above the host's other programs so that a busy
// machine does not keep them off a core past a retrace. (SDL raises its
// audio thread itself.)
#pragma once

#include <sys/resource.h>

namespace quazmir {

// The nice value asked for: SDL's "high" priority.
inline constexpr int kRaisedNice = -10;

// The lowest nice value at or above `wanted` that a soft RLIMIT_NICE of
// `limit` lets a process without privilege set (nice 20 - limit).
int NiceWithin(int wanted, rlim_t limit);

// Raises the calling thread: through SDL_SetThreadPriority, which asks the
// system's real-time service where one runs, else sets the nice value;
// where both are refused, to the highest priority RLIMIT_NICE allows.
// Whether the thread runs above the default (nice 0) afterwards.
bool RaiseThisThread();

}  // namespace quazmir
