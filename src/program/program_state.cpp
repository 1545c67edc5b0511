#include "program/program_state.h"

#include "machine/machine_state.h"
#include "platform/host/ascii.h"
#include "platform/host/host.h"
#include "program/companion_copy.h"
#include "program/debugger/memory_watch.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "program/run/frame_step.h"
#include "program/run/rewind.h"
#include "program/run/wait_loop.h"
#include "toolkit/fonts.h"

namespace quazmir {

DebuggerMode debuggerMode;
int16_t showFrameRate;
std::string cartridgeName;
std::string cartridgePath;
std::string loadedCartridgeHash;
NamedCartridge namedCartridge;

std::string UpperTrimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return UpperAscii(text.substr(first, last - first + 1));
}

void ResetAllState() {
  debuggerMode = DebuggerMode::ConsolePicture;
  showFrameRate = 0;
  cartridgeName.clear();
  cartridgePath.clear();
  loadedCartridgeHash.clear();
  namedCartridge = NamedCartridge{};
  ResetPlatform();
  ResetMachine();
  ResetWaitLoopWatch();
  ResetFonts();
  ResetFrameStep();
  ResetRewind();
  ResetWatchSlots();
  ResetInstallation();
  ResetErrorRecovery();
  ResetCompanionCopy();
}

}  // namespace quazmir
