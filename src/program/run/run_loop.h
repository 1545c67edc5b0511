#pragma once

#include <cstdint>

#include "machine/clock/clock_state.h"  // the frame timing

namespace quazmir {

// Resets the processor from the vector at $FFFC, then runs one pass per
// instruction for ever.
[[noreturn]] void RunProcessor();

// The two halves of RunProcessor, for tests and benchmarks.
void ResetProcessor();
void ProcessorPass();

// Runs passes up to and including the one that ends the current frame, for
// a caller that steps the machine a frame at a time after ResetProcessor.
// That pass holds the frame step and then, as every pass does, the first
// instruction of the next frame: the machine stops one instruction past the
// frame end (saves, loads and resets of the front ends run between the two,
// inside the frame end).
void RunProcessorFrame();

// Reads the three bytes at PC into instructionBytes and fills the decode
// fields from them.
void FetchInstruction();

}  // namespace quazmir
