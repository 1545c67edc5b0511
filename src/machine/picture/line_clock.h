// When the picture clocks a board's line counter: at dot 260 of the
// pre-render line and of lines 0-239, where the picture processor fetches
// the sprites' patterns from $1000 and address line A12 rises, while the
// background or the sprites are on. The lines are mapped to cycles as the
// console's own picture maps them, in both picture modes, so a game sees
// its line interrupts however its picture is drawn.
#pragma once

#include <cstdint>

namespace quazmir {

struct LineClock {
  int16_t nextLine;   // the line whose clock comes next (-1 the pre-render line; 240 none)
  int32_t nextCycle;  // its frame cycle, kNoLineClock when none is left
};
extern LineClock lineClock;

constexpr int32_t kNoLineClock = 0x7FFFFFFF;
constexpr int32_t kLineClockDot = 260;
constexpr int16_t kLastClockedLine = 239;

// At a frame's start: the pre-render line's clock next.
void BeginLineClockFrame();
// Every clock due at or before the cycle count, in order.
void RunLineClocks(int32_t cycles);
// The cycle of the next clock that may hold the interrupt request line,
// kNoLineClock when none may: where the wait skips stop.
int32_t NextLineInterruptCycle();

void ResetLineClock();

}  // namespace quazmir
