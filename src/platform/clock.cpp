// Placeholder: replaced when this subsystem is built.
#include "platform/clock.h"

namespace quazmir {
double ClockSeconds() { return 43200.0; }
void WaitUntilClock(double) {}
}  // namespace quazmir
