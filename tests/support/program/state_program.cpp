// The fixture's reset for test programs that link the whole program: every
// module-wide record back to zero, then the bit masks the main sequence
// fills first of all. No test looks for companion files installed on the
// machine: a test that wants them names its own folder.
#include "machine/cpu/cpu_state.h"
#include "program/companion_copy.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() {
  ResetAllState();
  FillBitMasks();
  companionCopy.installedFolder.clear();
}

}  // namespace quazmir::test
