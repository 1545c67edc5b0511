// The fixture's reset for test programs that link the toolkit and the layers
// below it: their module-wide records back to their start state.
#include "machine/machine_state.h"
#include "platform/host/host.h"
#include "support/platform/fixture.h"
#include "toolkit/fonts.h"

namespace quazmir::test {

void ResetTestState() {
  ResetPlatform();
  ResetMachine();
  ResetFonts();
}

}  // namespace quazmir::test
