// The fixture's reset for test programs that link the toolkit and the layers
// below it: their module-wide records back to zero, then the bit masks the
// main sequence fills first of all.
#include "machine/cpu/cpu_state.h"
#include "machine/machine_state.h"
#include "platform/host/host.h"
#include "support/platform/fixture.h"
#include "toolkit/fonts.h"

namespace quazmir::test {

void ResetTestState() {
  ResetPlatform();
  ResetMachine();
  ResetFonts();
  FillBitMasks();
}

}  // namespace quazmir::test
