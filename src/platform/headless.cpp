// Placeholder: replaced when this subsystem is built.
#include "platform/front_ends.h"

namespace quazmir {
int RunHeadless(int, char**, ProgramMain program) { return program(); }
int RunHeadlessScript(std::string_view, ProgramMain program, std::string*) { return program(); }
}  // namespace quazmir
