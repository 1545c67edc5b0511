// The one orderly way out once a cartridge is loaded.
#include "app/shutdown.h"

#include "app/error_recovery.h"
#include "memory/memory_store.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/system.h"

namespace quazmir {

void Shutdown() {
  CloseStoreFiles();
  DeleteStoreFiles();
  // Nothing is drawn first: the last picture stays until the key.
  WaitForKey();
  SetVideoMode(VideoMode::Text80x25);
  EndProgram(kStatusOrderlyEnd);
}

void RemoveStoreFiles() {
  if (!memoryStore.open) return;
  CloseStoreFiles();
  DeleteStoreFiles();
}

}  // namespace quazmir
