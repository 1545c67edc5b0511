// The clock: seconds since local midnight.
#pragma once

namespace quazmir {

double ClockSeconds();
// Sleeps until ClockSeconds() reaches target, keeping the window responsive;
// returns at once when the target has passed. Headless, it moves the virtual
// clock to the target and returns.
void WaitUntilClock(double target);

// A fixed schedule of moments one period apart: each target is the previous
// one plus the period, so a late wake-up is never added to the next target.
// A schedule more than two periods behind the clock (a long stall) or ahead
// of it by as much (the clock passed midnight) starts again from now.
class FrameSchedule {
 public:
  explicit FrameSchedule(double period) : period_(period) {}
  // The next target given the clock's reading now; the first target after
  // Start(at) is at + period.
  double Next(double now);
  void Start(double at) {
    target_ = at;
    started_ = true;
  }
  bool Started() const { return started_; }
  void SetPeriod(double period) { period_ = period; }
  void Stop() { started_ = false; }

 private:
  static constexpr double kFramesOfSlack = 2;
  double period_;
  double target_ = 0;
  bool started_ = false;
};

}  // namespace quazmir
