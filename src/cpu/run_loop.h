#pragma once

#include <cstdint>

namespace quazmir {

constexpr int32_t kResetCycles = 7;
constexpr int32_t kVblankStartCycles = 27346;  // vertical blank starts past this count
constexpr int32_t kFrameEndCycles = 29606;     // the frame ends past this count
constexpr int32_t kFrameLengthCycles = 29599;  // taken off the counter at the frame end
constexpr int32_t kIdleSkipCycles = 27347;     // where a jump-to-itself puts the counter
constexpr int32_t kInterruptCycles = 7;

// Resets the processor from the vector at $FFFC, then runs one pass per
// instruction for ever.
[[noreturn]] void RunProcessor();

// The two halves of RunProcessor, for tests and benchmarks.
void ResetProcessor();
void ProcessorPass();

// Reads the three bytes at PC into instructionBytes and fills the decode
// fields from them.
void FetchInstruction();

}  // namespace quazmir
