#include "program/program_hooks.h"

#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "program/error_recovery.h"
#include "program/joypad_keys.h"
#include "program/saves/saved_machine.h"
#include "program/shutdown.h"

namespace quazmir {

void InstallProgramHooks() {
  InstallErrorHandler(RecoverFromError);
  InstallCloseHandler(RemoveStoreFiles);
  // The front ends' saves, loads and resets, carried out between frames.
  InstallSavedMachines();
  // A held joypad key holds its button on every frame of the console picture.
  SetJoypadKeyButton(ButtonOfJoypadKey);
  SetJoypadButtonKey(KeyOfJoypadButton);
}

}  // namespace quazmir
