/*
 * Holds the frame's cycle count and the console option; a reset clears both.
 */
#include "machine/clock/clock_state.h"

namespace quazmir {

ClockState machineClock;
bool trueConsole = false;
void ResetClockState() {
  machineClock = {};
  trueConsole = false;
}

}  // namespace quazmir
