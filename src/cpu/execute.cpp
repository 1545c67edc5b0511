// Placeholder: replaced when this subsystem is built.
#include "cpu/execute.h"

namespace quazmir {
void ExecuteInstruction() {}
}  // namespace quazmir
