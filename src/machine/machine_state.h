// The machine's module-wide records as one: the store, the processor, the
// address space, the console screen and the sound unit.
#pragma once

namespace quazmir {

// Sets every module-wide record of the machine back to its start state (all
// zero, the bit masks too), for tests; ResetAllState calls it.
void ResetMachine();

}  // namespace quazmir
