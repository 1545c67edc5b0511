#pragma once

#include <cstdint>

#include "machine/cpu/cpu_state.h"  // the frame timing

namespace quazmir {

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
