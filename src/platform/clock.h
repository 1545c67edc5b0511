// The clock: seconds since local midnight.
#pragma once

namespace quazmir {

double ClockSeconds();
// Sleeps (without spinning) until ClockSeconds() reaches target, keeping the
// window responsive; returns at once when the target has passed. Headless,
// it moves the virtual clock to the target and returns.
void WaitUntilClock(double target);

}  // namespace quazmir
