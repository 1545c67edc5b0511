// The clock belongs to the host: real time in the window, a virtual clock
// headless and in tests.
#include "platform/clock.h"

#include "platform/host.h"

namespace quazmir {

double ClockSeconds() { return CurrentHost().ClockSeconds(); }

void WaitUntilClock(double target) { CurrentHost().WaitUntilClock(target); }

}  // namespace quazmir
