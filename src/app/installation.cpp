// Placeholder: replaced when this subsystem is built.
#include "app/installation.h"

namespace quazmir {
void SetUpInstallation() {}
}  // namespace quazmir
