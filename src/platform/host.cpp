// Placeholder: replaced when this subsystem is built.
#include "platform/host.h"

namespace quazmir {
void SetHost(Host*) {}
void ResetPlatform() {}
}  // namespace quazmir
