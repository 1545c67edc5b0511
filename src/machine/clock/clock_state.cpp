#include "machine/clock/clock_state.h"

namespace quazmir {

ClockState machineClock;
void ResetClockState() { machineClock = {}; }

}  // namespace quazmir
