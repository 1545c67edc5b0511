// The fixture's reset for test programs that link the whole program: every
// module-wide record back to zero, then the bit masks the main sequence
// fills first of all.
#include "machine/cpu/cpu_state.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() {
  ResetAllState();
  FillBitMasks();
}

}  // namespace quazmir::test
