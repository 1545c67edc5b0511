// The fixture's reset for test programs that link the machine and the
// platform: their module-wide records back to zero, then the bit masks the
// main sequence fills first of all.
#include "machine/cpu/cpu_state.h"
#include "machine/machine_state.h"
#include "platform/host/host.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() {
  ResetPlatform();
  ResetMachine();
  FillBitMasks();
}

}  // namespace quazmir::test
