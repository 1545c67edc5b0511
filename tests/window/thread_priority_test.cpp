#include "window/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace quazmir {
namespace {

TEST(ThreadPriority, NiceWithinTheLimit) {
  struct Case {
    int wanted;
    rlim_t limit;
    int nice;
  };
  const Case cases[] = {
      {-10, 0, 19},               // no limit raised: nothing above the lowest
      {-10, 20, 0},               // the default of nice 0
      {-10, 25, -5},              // part of the way
      {-10, 30, -10},             // exactly what is asked
      {-10, 40, -10},             // more allowed than asked
      {-10, 1000, -10},           // a limit past the range
      {-10, RLIM_INFINITY, -10},  // unlimited
      {-30, RLIM_INFINITY, -20},  // never past the highest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NiceWithin(c.wanted, c.limit), c.nice) << c.wanted << " within " << c.limit;
  }
}

// In a child process whose nice limit allows -5 and no more (the superuser
// gives up its privilege first), the thread is raised to -5: SDL's own
// attempt at -10 is refused, and the fallback takes what the limit allows.
TEST(ThreadPriority, RaisesAsFarAsTheLimitAllows) {
  constexpr rlim_t kLimit = 25;  // nice -5
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) _exit(100);
    const rlim_t soft = limit.rlim_max == RLIM_INFINITY ? kLimit : std::min(kLimit, limit.rlim_max);
    limit = {soft, geteuid() == 0 ? soft : limit.rlim_max};
    if (setrlimit(RLIMIT_NICE, &limit) != 0) _exit(101);
    if (geteuid() == 0 && setuid(65534) != 0) _exit(102);
    const bool raised = RaiseThisThread();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) _exit(103);
    const int expected = std::min(0, NiceWithin(kRaisedNice, soft));
    if (nice != expected) _exit(110 + nice);
    _exit(raised == (nice < 0) ? 0 : 104);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "100-104: a step failed; 110 + n: raised to nice n";
}

// Runs `body` in a child process and expects it to end with status 0.
template <typename Body>
void InChild(Body body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(body());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Real time from EnterRealTime to LeaveRealTime, then the default policy
// at the nice value the thread had; a second enter changes nothing.
TEST(ThreadPriority, RealTimeOnlyWhileTheSleepLasts) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &limit), 0);
  if (geteuid() != 0 && limit.rlim_cur == 0) GTEST_SKIP() << "no real-time priority allowed here";
  InChild([] {
    ResetThreadPriority();
    if (setpriority(PRIO_PROCESS, 0, 3) != 0) return 1;
    EnterRealTime();
    EnterRealTime();
    if (sched_getscheduler(0) != SCHED_FIFO || !InRealTime()) return 2;
    LeaveRealTime();
    if (sched_getscheduler(0) != SCHED_OTHER || InRealTime()) return 3;
    errno = 0;
    if (getpriority(PRIO_PROCESS, 0) != 3 || errno != 0) return 4;
    return RealTimeRefused() ? 5 : 0;
  });
}

// Without the right to real time nothing changes, and the refusal is
// remembered.
TEST(ThreadPriority, RealTimeRefusedLeavesThePolicy) {
  InChild([] {
    ResetThreadPriority();
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) return 1;
    if (geteuid() == 0 && setuid(65534) != 0) return 2;
    EnterRealTime();
    if (sched_getscheduler(0) != SCHED_OTHER || InRealTime()) return 3;
    if (!RealTimeRefused()) return 4;
    ResetThreadPriority();
    return RealTimeRefused() ? 5 : 0;
  });
}

}  // namespace
}  // namespace quazmir
