// The fixture's reset for test programs that link the platform alone.
#include "platform/host/host.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

void ResetTestState() { ResetPlatform(); }

}  // namespace quazmir::test
