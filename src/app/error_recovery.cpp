// Placeholder: replaced when this subsystem is built.
#include "app/error_recovery.h"

namespace quazmir {
void RecoverFromError(int16_t) {}
}  // namespace quazmir
