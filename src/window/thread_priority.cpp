#include "window/thread_priority.h"

#include <SDL.h>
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

}  // namespace

int NiceWithin(int wanted, rlim_t limit) {
  if (limit == RLIM_INFINITY) return std::max(wanted, kHighestNice);
  const int allowed = kNiceLimitBase - static_cast<int>(std::min<rlim_t>(limit, kNiceLimitBase * 2));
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

}  // namespace quazmir
