// Where the machine stands in its frame: the processor's cycle count, which
// the processor advances and the picture, the sound unit and the run loop
// read, and the frame's timing in those cycles.
#pragma once

#include <cstdint>

namespace quazmir {

struct ClockState {
  int32_t cycles;  // counted since the start of the current frame
};
extern ClockState machineClock;

// The option that runs the console's own processor (and draws the
// console's own picture) instead of the designed machine, which stays the
// default. Chosen once at start.
extern bool trueConsole;

// Frame timing, in the processor cycles the counter counts.
constexpr int32_t kResetCycles = 7;
constexpr int32_t kVblankStartCycles = 27346;  // vertical blank starts past this count
constexpr int32_t kFrameEndCycles = 29606;     // the frame ends past this count
constexpr int32_t kFrameLengthCycles = 29599;  // taken off the counter at the frame end
constexpr int32_t kIdleSkipCycles = 27347;     // where a jump-to-itself puts the counter
constexpr int32_t kInterruptCycles = 7;
constexpr int32_t kFramesPerSecond = 60;  // the console's frames in a second

// Where the processor stands in its frame: the cycles counted so far out of
// the frame's length.
struct FramePosition {
  int32_t cycles;
  int32_t frameLength;
};

void ResetClockState();

}  // namespace quazmir
