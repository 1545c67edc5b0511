#include "window/thread_priority.h"

#include <SDL.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quazmir {

namespace {

// The nice values' range, from the highest priority to the lowest.
constexpr int kHighestNice = -20;
constexpr int kLowestNice = 19;
// RLIMIT_NICE counts nice values from 20 down: a limit of 30 allows -10.
constexpr int kNiceLimitBase = 20;

// Refused once, real time is not asked for again. (The program's thread
// alone uses it.)
bool realTimeRefused = false;
bool inRealTime = false;

}  // namespace

int NiceWithin(int wanted, rlim_t limit) {
  if (limit == RLIM_INFINITY) return std::max(wanted, kHighestNice);
  const int allowed =
      kNiceLimitBase - static_cast<int>(std::min<rlim_t>(limit, kNiceLimitBase * 2));
  return std::clamp(std::max(wanted, allowed), kHighestNice, kLowestNice);
}

bool RaiseThisThread() {
  // A thread's own nice value: setpriority on its thread id, as Linux keeps
  // one a thread.
  const auto id = static_cast<id_t>(syscall(SYS_gettid));
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) != 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) == 0) {
      errno = 0;
      const int now = getpriority(PRIO_PROCESS, id);
      const int nice = NiceWithin(kRaisedNice, limit.rlim_cur);
      if (errno == 0 && nice < now) static_cast<void>(setpriority(PRIO_PROCESS, id, nice));
    }
  }
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id);
  return errno == 0 && nice < 0;
}

void EnterRealTime() {
  if (realTimeRefused || inRealTime) return;
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  inRealTime = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
  realTimeRefused = !inRealTime;
}

// The nice value is kept apart from the policy, and comes back with it.
void LeaveRealTime() {
  if (!inRealTime) return;
  sched_param param{};
  static_cast<void>(sched_setscheduler(0, SCHED_OTHER, &param));
  inRealTime = false;
}

bool InRealTime() { return inRealTime; }

bool RealTimeRefused() { return realTimeRefused; }

void ResetThreadPriority() {
  realTimeRefused = false;
  inRealTime = false;
}

}  // namespace quazmir
