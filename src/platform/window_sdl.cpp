// Placeholder: replaced when this subsystem is built.
#include "platform/front_ends.h"

namespace quazmir {
int RunWindow(ProgramMain program) { return program(); }
}  // namespace quazmir
