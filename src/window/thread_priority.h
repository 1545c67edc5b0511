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

// Real time for the waits of the program's thread: EnterRealTime schedules
// it as real time (SCHED_FIFO at the lowest real-time priority), so that it
// runs the moment its sleep ends, even when every core is busy: a raised
// nice value alone leaves a woken thread waiting for a running one's time
// slice now and then, some milliseconds. It stays so until LeaveRealTime,
// which the emulation's next pump (a few thousand store accesses later) or
// the next key poll (at the latest the next frame end) calls, so that the
// page flip that follows a wait is not held back either; a cartridge that
// never waits never runs as real time. Then the
// thread goes back to the default policy at its nice value. Where the
// system refuses (RLIMIT_RTPRIO 0, no privilege) nothing changes, and after
// the first refusal nothing more is asked.
void EnterRealTime();
void LeaveRealTime();
bool InRealTime();

// Whether real time has been refused; false again after the reset.
bool RealTimeRefused();
void ResetThreadPriority();

}  // namespace quazmir
