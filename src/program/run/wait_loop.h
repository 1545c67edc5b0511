// Waiting loops run without their file accesses. A game waits for the
// interrupt by polling one byte (a work-RAM byte its interrupt handler
// changes, or $2002) in a short loop; nothing can change that byte until
// the next vertical-blank start or frame end (with the true picture, or
// the cycle where a flag of $2002 is due), so every iteration before
// then is the same as the one before it. The run loop's watch finds such a
// loop by running one iteration for real and seeing it come back to where
// it began with nothing changed; the iterations that follow, up to the
// next of those two moments, are then counted instead of run.
#pragma once

#include <cstdint>

namespace quazmir {

// The stretch of instructions watched since `head`: whether it is still a
// possible waiting loop, and the state it started from.
struct WaitLoopWatch {
  bool skipOff;  // true only where a test or benchmark compares with the loops run in full
  bool armed;
  int32_t head;        // PC of the stretch's first instruction
  int32_t headCycles;  // the counter when it began
  // The console sound unit's next event as it began: a sample fetch
  // that halts the processor within an iteration makes it no measure of
  // the next.
  int32_t soundEventAtHead;
  int16_t a, x, y, p, s;
  int32_t status;       // PpuState::status
  int32_t writeToggle;  // PpuState::writeToggle
  int16_t inVblank;
  int32_t frameCount;
  int16_t instructions;  // noted since head
  int16_t reads;         // data reads among them
  bool readsWorkRam;     // the one read is of work RAM (else of $2002)
};
extern WaitLoopWatch waitLoopWatch;

// Called by the run loop for every fetched instruction, before it is
// executed: when the instruction closes an iteration of a waiting loop,
// adds the cycles of the whole iterations that fit before the next
// vertical-blank start or frame end, so that the instruction runs as the
// first of the last iteration; then notes the instruction.
void WatchWaitLoop();

// For tests and benchmarks that compare runs with and without the skip.
// Nothing the shipped programs read reaches it.
void SetWaitLoopSkip(bool on);

void ResetWaitLoopWatch();  // the skip on, nothing watched

}  // namespace quazmir
