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
  AnnounceClosingKeyWait();
  WaitForKey();
  SetVideoMode(VideoMode::Text80x25);
  EndProgram(kStatusOrderlyEnd);
}

// Also after a failed open of one of the files or a failed deletion in
// Shutdown: whatever fails here is passed over, so that every file that
// can go does.
void RemoveStoreFiles() {
  if (!memoryStore.made) return;
  RecoveryContext context(&RecoveryState::cleaningUp);
  CloseStoreFiles();
  DeleteStoreFiles();
}

}  // namespace quazmir
