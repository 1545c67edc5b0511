/*
 * Converts between cycle counts and frame dots, and carries the dots left over at a frame end into
 * the next frame as its phase. Both conversions and the frame end depend on shortFrame.
 */
#include "machine/clock/console_frame.h"

namespace quazmir {

ConsoleFrameState consoleFrame;

namespace {

int32_t SkippedDots(int32_t rawDot) {
  return consoleFrame.shortFrame && rawDot >= kSkippedDot ? 1 : 0;
}

// Rounds up on both sides of zero, where plain division truncates: 4 gives 2, -4 gives -1.
int32_t CeilingThird(int32_t value) {
  return value <= 0 ? -(-value / kDotsPerCycle) : (value + 2) / 3;
}

}  // namespace

int32_t FrameDotOfCycles(int32_t cycles) {
  const int32_t raw = kDotsPerCycle * cycles + consoleFrame.dotPhase;
  return raw + SkippedDots(raw);
}

int32_t CyclesOfFrameDot(int32_t dot) {
  const int32_t raw = dot > kSkippedDot && consoleFrame.shortFrame ? dot - 1 : dot;
  return CeilingThird(raw - consoleFrame.dotPhase);
}

void SettleSkippedDot(bool pictureOn, int32_t cycles) {
  // From raw dot 339 on the earlier choice stands, whatever the picture does later in the frame.
  if (kDotsPerCycle * cycles + consoleFrame.dotPhase < kSkippedDot - 1)
    consoleFrame.shortFrame = consoleFrame.oddFrame && pictureOn;
}

int32_t EndConsoleFrame(int32_t& cycles, bool pictureOn) {
  const int32_t frameDots = kConsoleFrameDots - (consoleFrame.shortFrame ? 1 : 0);
  const int32_t raw = kDotsPerCycle * cycles + consoleFrame.dotPhase - frameDots;
  // In a full frame with phase 0 and 29,783 cycles, raw is 7: 29,781 cycles are taken, 2 stay and
  // the phase becomes 1.
  const int32_t taken = cycles - raw / kDotsPerCycle;
  cycles -= taken;
  consoleFrame.dotPhase = static_cast<int16_t>(raw % kDotsPerCycle);
  consoleFrame.cycleParity = static_cast<int16_t>((consoleFrame.cycleParity + taken) & 1);
  consoleFrame.oddFrame = !consoleFrame.oddFrame;
  consoleFrame.shortFrame = consoleFrame.oddFrame && pictureOn;
  return taken;
}

void ResetConsoleFrame(int32_t& cycles) {
  consoleFrame.dotPhase = 0;
  consoleFrame.oddFrame = false;
  consoleFrame.shortFrame = false;
  cycles = kConsoleResetCycles;
}

void ResetConsoleFrameState() { consoleFrame = {}; }

}  // namespace quazmir
