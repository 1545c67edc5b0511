// The clock belongs to the host: real time in the window, a virtual clock
// headless and in tests.
#include "platform/host/clock.h"

#include "platform/host/host.h"

namespace quazmir {

double ClockSeconds() { return CurrentHost().ClockSeconds(); }

void WaitUntilClock(double target) { CurrentHost().WaitUntilClock(target); }

double FrameSchedule::Next(double now) {
  if (!started_) Start(now);
  target_ += period_;
  const double slack = kFramesOfSlack * period_;
  if (now - target_ > slack || target_ - now > slack) target_ = now;
  return target_;
}

}  // namespace quazmir
