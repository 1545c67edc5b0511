// The program from start to end: set-up, title, cartridge name, loading,
// controls screen, the starting key, and the run loop, which never returns.
#include "app/main_sequence.h"

#include <string>

#include "app/companion_copy.h"
#include "app/error_recovery.h"
#include "app/installation.h"
#include "app/shared_state.h"
#include "app/shutdown.h"
#include "cpu/cpu_state.h"
#include "cpu/run_loop.h"
#include "memory/cartridge_loader.h"
#include "platform/ascii.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "ui/interface_palette.h"
#include "ui/text_field.h"
#include "ui/title_screen.h"
#include "video/console_screen.h"
#include "video/frame_step.h"

namespace quazmir {

namespace {

constexpr int16_t kNameFieldX = 80;
constexpr int16_t kNameFieldY = 272;
constexpr int16_t kNameFieldCells = 60;

// The platform takes Unix paths as well, so a forward slash ends a
// directory part just as a backslash does.
std::string NameWithoutDirectory(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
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
      debuggerMode = -1;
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
  InstallErrorHandler(RecoverFromError);
  InstallCloseHandler(RemoveStoreFiles);
  // A held joypad key holds its button on every frame of the console picture.
  SetJoypadKeyTest(PressesJoypadButton);
  SetJoypadButtonKey(KeyOfJoypadButton);
  FillBitMasks();
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  CopyInstalledCompanionFiles();
  SetUpInstallation();

  DrawTitleScreen();
  recovery.titleShown = true;
  const std::string name = UpperTrimmed(ReadTextField(kNameFieldX, kNameFieldY, kNameFieldCells));
  DrawProgressTrack();
  cartridgeName = NameWithoutDirectory(name);
  LoadCartridge(name);

  DrawControlsScreen();
  WaitForStartingKey();
  if (debuggerMode == 0) EnterConsoleScreen();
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
