// Placeholder: replaced when this subsystem is built.
#include "platform/system.h"

namespace quazmir {
namespace { CloseHandler closeHandler = nullptr; }
void EndProgram(int status) { throw ProgramEnd{status}; }
void InstallCloseHandler(CloseHandler h) { closeHandler = h; }
void RunCloseHandler() { if (closeHandler) closeHandler(); }
}  // namespace quazmir
