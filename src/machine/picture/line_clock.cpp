#include "machine/picture/line_clock.h"

#include <algorithm>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"

namespace quazmir {

LineClock lineClock;

namespace {

constexpr int32_t kPictureOn = 0x18;  // $2001: background or sprites shown
// $2000 bits 3 (sprites at $1000), 4 (background at $1000) and 5 (8x16
// sprites): with all three clear every pattern fetch is below $1000 and
// A12 never rises.
constexpr int32_t kHighPatterns = 0x38;

// The line map puts line 239's clock just past this machine's start of
// vertical blank; it comes at that start instead, so that all of a frame's
// clocks come before the vertical-blank interrupt, as on the console.
// The console's own frame has its clocks at their dot.
void PointAt(int16_t line) {
  lineClock.nextLine = line;
  if (line > kLastClockedLine) {
    lineClock.nextCycle = kNoLineClock;
  } else if (trueConsole) {
    lineClock.nextCycle = CycleOfDot(line, kLineClockDot);
  } else {
    lineClock.nextCycle =
        std::min(LineStartCycle(line) + (kLineClockDot + 1) / 3, kVblankStartCycles);
  }
}

bool ClocksNow() { return (ppu.mask & kPictureOn) != 0 && (ppu.control & kHighPatterns) != 0; }

}  // namespace

void BeginLineClockFrame() { PointAt(-1); }

void RunLineClocks(int32_t cycles) {
  while (cycles >= lineClock.nextCycle) {
    if (ClocksNow()) ClockLineCounter();
    PointAt(static_cast<int16_t>(lineClock.nextLine + 1));
  }
}

int32_t NextLineInterruptCycle() {
  return LineCounterCanInterrupt() && ClocksNow() ? lineClock.nextCycle : kNoLineClock;
}

void ResetLineClock() { lineClock = {-1, kNoLineClock}; }

}  // namespace quazmir
