// The fixture's reset for test programs that link the whole program: every
// module-wide record back to its start state. No test looks for companion
// files installed on the machine: a test that wants them names its own
// folder.
#include "program/companion_copy.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() {
  ResetAllState();
  companionCopy.installedFolder.clear();
}

}  // namespace quazmir::test
