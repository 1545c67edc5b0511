// The program from start to end: set-up, title, cartridge name, loading,
// controls screen, the starting key, and the run loop, which never returns.
#include "program/main_sequence.h"

#include <string>

#include "machine/picture/console_screen.h"
#include "platform/files/dos_files.h"
#include "platform/host/ascii.h"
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
#include "program/screens/title_screen.h"
#include "program/shutdown.h"
#include "toolkit/interface_palette.h"
#include "toolkit/text_field.h"

namespace quazmir {

namespace {

constexpr int16_t kNameFieldX = 80;
constexpr int16_t kNameFieldY = 272;
constexpr int16_t kNameFieldCells = 60;
// How long a name given on the command line stays in the field, so that it
// can be read before the loading replaces it: half a second.
constexpr int16_t kNamedCartridgeRetraces = 30;

// The platform takes Unix paths as well, so a forward slash ends a
// directory part just as a backslash does.
std::string NameWithoutDirectory(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name typed into the field, or the one given on the command line, put
// into the field as if typed. The loader gets the whole name, however long.
std::string ReadCartridgeName() {
  if (!namedCartridge.given) return ReadTextField(kNameFieldX, kNameFieldY, kNameFieldCells);
  ShowTextField(kNameFieldX, kNameFieldY, kNameFieldCells, namedCartridge.name);
  WaitRetraces(kNamedCartridgeRetraces);
  return namedCartridge.name;
}

// F1 starts in the debugger, F2 with the frame rate hidden, Esc ends, and
// any other key starts with the frame rate shown. Upper case also reaches
// the scan code of an extended key (a zero and the code): 104 to 113
// (Alt+F1 to Alt+F10) become 72 to 81. None of those is F1 or F2, so such
// a key still starts with the frame rate shown.
void WaitForStartingKey() {
  const std::string f1 = ExtendedKey(kScanF1);
  const std::string f2 = ExtendedKey(kScanF1 + 1);
  for (;;) {
    const std::string key = UpperAscii(ReadKey());
    if (key.empty()) continue;
    if (key == f1) {
      debuggerMode = DebuggerMode::BuildScreen;
      showFrameRate = static_cast<int16_t>(~showFrameRate);
      return;
    }
    if (key == f2) return;
    if (key == std::string(1, kKeyEscape)) Shutdown();
    showFrameRate = static_cast<int16_t>(~showFrameRate);
    return;
  }
}

[[noreturn]] void RunSequence() {
  InstallProgramHooks();
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  CopyInstalledCompanionFiles();
  SetUpInstallation();

  DrawTitleScreen();
  recovery.titleShown = true;
  const std::string name = UpperTrimmed(ReadCartridgeName());
  DrawProgressTrack();
  cartridgeName = NameWithoutDirectory(name);
  LoadCartridge(name);
  SettleSlots();
  StartCartridgePicture();

  DrawControlsScreen();
  WaitForStartingKey();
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
