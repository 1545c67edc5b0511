// Placeholder: replaced when this subsystem is built.
#include "app/main_sequence.h"

namespace quazmir {
int RunMainSequence() { return 0; }
}  // namespace quazmir
