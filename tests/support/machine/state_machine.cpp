// The fixture's reset for test programs that link the machine and the
// platform: their module-wide records back to their start state.
#include "machine/machine_state.h"
#include "platform/host/host.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() {
  ResetPlatform();
  ResetMachine();
}

}  // namespace quazmir::test
