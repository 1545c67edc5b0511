// Placeholder: replaced when this subsystem is built.
#include "app/shutdown.h"

#include "memory/memory_store.h"
#include "platform/system.h"

namespace quazmir {
void Shutdown() {
  CloseStoreFiles();
  DeleteStoreFiles();
  EndProgram();
}
}  // namespace quazmir
