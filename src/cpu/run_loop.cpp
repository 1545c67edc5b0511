// Placeholder: replaced when this subsystem is built.
#include "cpu/run_loop.h"

namespace quazmir {
void ResetProcessor() {}
void ProcessorPass() {}
void RunProcessor() { ResetProcessor(); for (;;) ProcessorPass(); }
}  // namespace quazmir
