// The fixture's reset for test programs that link the whole program: every
// module-wide record back to its start state.
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() { ResetAllState(); }

}  // namespace quazmir::test
