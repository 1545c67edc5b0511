// The console's own frame, with the console option: 262 lines of 341
// dots, three dots a processor cycle, so a frame is no whole number of
// cycles. The frame counts from the pre-render line's dot 0; the dot the
// processor's cycle count 0 falls on (its phase, 0-2) is carried from
// frame to frame. An odd frame with the picture on skips the pre-render
// line's last dot, so its lines from 0 on start one dot earlier.
#pragma once

#include <cstdint>

namespace quazmir {

constexpr int32_t kDotsPerLine = 341;
constexpr int32_t kDotsPerCycle = 3;
constexpr int32_t kConsoleFrameDots = 262 * kDotsPerLine;  // 89,342
// The pre-render line's last dot, which an odd frame with the picture on
// skips; whether it does is settled at the dot before it.
constexpr int32_t kSkippedDot = kDotsPerLine - 1;
// Line 241 dot 1, where the vertical-blank flag rises; the frame's lines
// count from -1, the pre-render line.
constexpr int32_t kVblankFlagDot = (241 + 1) * kDotsPerLine + 1;
constexpr int32_t kFlagsClearDot = 1;  // the pre-render line's dot 1
// Where a reset leaves the count: line 0 dot 28 (123 cycles into the
// frame), so the flag first rises 27,385 cycles on and the first vertical
// blank ends 29,658 cycles on.
constexpr int32_t kConsoleResetCycles = 123;
constexpr double kConsoleFramesPerSecond = 60.0988;

struct ConsoleFrameState {
  int16_t dotPhase;     // the frame dot of count 0
  bool oddFrame;        // every second frame since the reset
  bool shortFrame;      // this frame skips kSkippedDot
  int16_t cycleParity;  // the parity of the cycles counted before this frame
};
extern ConsoleFrameState consoleFrame;

// The frame dot of the access made at a count (the skipped dot counted
// as if it were there), and the first count whose access is at a dot or
// after it.
int32_t FrameDotOfCycles(int32_t cycles);
int32_t CyclesOfFrameDot(int32_t dot);
// The count of the next frame's dot 0, where the frame ends.
inline int32_t ConsoleFrameEndCycles() { return CyclesOfFrameDot(kConsoleFrameDots); }
// Vertical blank starts past this count, as kVblankStartCycles says for
// the designed frame.
inline int32_t ConsoleVblankStartCycles() { return CyclesOfFrameDot(kVblankFlagDot) - 1; }

// Whether the frame skips its dot, settled by the picture being on at the
// pre-render line's dot 339: a change before then settles it again.
void SettleSkippedDot(bool pictureOn, int32_t cycles);
// The frame end: the frame's dots off the count, the phase and the
// parity carried on, the next frame's skip foreseen from the picture as
// it stands. Gives the cycles taken off.
int32_t EndConsoleFrame(int32_t& cycles, bool pictureOn);
// A reset: the count at line 0 dot 28 of an even frame.
void ResetConsoleFrame(int32_t& cycles);
// Whether the count is odd counted from power-on: the sound unit's
// two-cycle rhythm.
inline bool ConsoleCycleOdd(int32_t cycles) {
  return ((consoleFrame.cycleParity + cycles) & 1) != 0;
}

void ResetConsoleFrameState();

}  // namespace quazmir
