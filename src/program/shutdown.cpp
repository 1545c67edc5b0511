// The one orderly way out once a cartridge is loaded.
#include "program/shutdown.h"

#include "machine/store/memory_store.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/recovery_state.h"

namespace quazmir {

void Shutdown() {
  CloseStoreFiles();
  DeleteStoreFiles();
  // Nothing is drawn first: the last picture stays until the key.
  AnnounceClosingKeyWait();
  WaitForKey();
  SetConsolePictureShown(false);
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
