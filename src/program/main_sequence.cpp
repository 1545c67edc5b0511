// The program from start to end: set-up, title, cartridge name, loading,
// controls screen, the starting key, and the run loop, which never returns.
#include "program/main_sequence.h"

#include <string>

#include "machine/picture/console_screen.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/ascii.h"
#include "platform/host/dropped_files.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/cartridge/cartridge_loader.h"
#include "program/companion_copy.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "program/picture_choice.h"
#include "program/program_hooks.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "program/saves/saved_machine.h"
#include "program/screens/dropped_cartridge.h"
#include "program/screens/title_screen.h"
#include "program/shutdown.h"
#include "toolkit/interface_palette.h"
#include "toolkit/text_field.h"

namespace quazmir {

namespace {

// The name typed into the field, the one given on the command line or a
// cartridge dropped on the window, put into the field as if typed. The
// loader gets the whole name, however long.
std::string ReadCartridgeName() {
  if (namedCartridge.given) {
    ShowCartridgeName(namedCartridge.name);
    return namedCartridge.name;
  }
  std::string typed;
  std::string dropped;
  const auto takeDrop = [&dropped] { return TakeDroppedCartridge(dropped); };
  if (ReadTextFieldUntil(kNameFieldX, kNameFieldY, kNameFieldCells, takeDrop, typed)) return typed;
  ShowCartridgeName(dropped);
  return dropped;
}

// F1 starts in the debugger, F2 with the frame rate hidden, Esc ends, and
// any other key starts with the frame rate shown. Upper case also reaches
// the scan code of an extended key (a zero and the code): 104 to 113
// (Alt+F1 to Alt+F10) become 72 to 81. None of those is F1 or F2, so such
// a key still starts with the frame rate shown.
// A cartridge dropped meanwhile ends the wait with false and its name.
bool WaitForStartingKey(std::string& dropped) {
  const std::string f1 = ExtendedKey(kScanF1);
  const std::string f2 = ExtendedKey(kScanF1 + 1);
  for (;;) {
    const std::string key = UpperAscii(ReadKey());
    if (key.empty()) {
      if (TakeDroppedCartridge(dropped)) return false;
      continue;
    }
    if (key == f1) {
      debuggerMode = DebuggerMode::BuildScreen;
      showFrameRate = static_cast<int16_t>(~showFrameRate);
      return true;
    }
    if (key == f2) return true;
    if (key == std::string(1, kKeyEscape)) Shutdown();
    showFrameRate = static_cast<int16_t>(~showFrameRate);
    return true;
  }
}

// The cartridge named, from the empty loading bar to the controls screen.
void LoadNamedCartridge(const std::string& name) {
  DrawProgressTrack();
  cartridgeName = std::string(FileNamePart(name));
  LoadCartridge(name);
  SettleSlots();
  StartCartridgePicture();
  DrawControlsScreen();
}

[[noreturn]] void RunSequence() {
  InstallProgramHooks();
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  CopyInstalledCompanionFiles();
  SetUpInstallation();

  DrawTitleScreen();
  recovery.titleShown = true;
  // Drops are taken from the name field until the starting key.
  AcceptDroppedFiles(true);
  LoadNamedCartridge(UpperTrimmed(ReadCartridgeName()));
  // A cartridge dropped on the controls screen takes the place of the one
  // loaded, from the title screen on, as if its name had been typed there.
  for (std::string dropped; !WaitForStartingKey(dropped);) {
    CloseStoreFiles();
    ClearScreen();
    DrawTitleScreen();
    ShowCartridgeName(dropped);
    LoadNamedCartridge(dropped);
  }
  AcceptDroppedFiles(false);
  if (debuggerMode == DebuggerMode::ConsolePicture) {
    EnterConsoleScreen();
    SetConsolePictureShown(true);
  }
  RunProcessor();
}

}  // namespace

int RunMainSequence() {
  try {
    RunSequence();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace quazmir
