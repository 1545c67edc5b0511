/*
 * Holds the settings that several subsystems share and returns the program's state to its start in
 * one call.
 */
#include "app/shared_state.h"

#include "app/companion_copy.h"
#include "app/error_recovery.h"
#include "app/installation.h"
#include "audio/sound_unit.h"
#include "cpu/address_space.h"
#include "cpu/cpu_state.h"
#include "debugger/memory_watch.h"
#include "memory/memory_store.h"
#include "platform/ascii.h"
#include "platform/host.h"
#include "ui/fonts.h"
#include "video/console_screen.h"
#include "video/frame_step.h"

namespace quazmir {

int16_t debuggerMode;
// Flipped with ~, so it goes between 0 and -1.
int16_t showFrameRate;
std::string cartridgeName;

// Trims spaces only and keeps inner ones: "  ab c " has first 2 and last 5, which gives "AB C".
std::string UpperTrimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return UpperAscii(text.substr(first, last - first + 1));
}

void ResetAllState() {
  debuggerMode = 0;
  showFrameRate = 0;
  cartridgeName.clear();
  // The masks stay zero until FillBitMasks runs again.
  for (int16_t& mask : BitMasks) mask = 0;
  ResetPlatform();
  ResetMemoryStore();
  ResetCpuState();
  ResetAddressSpace();
  ResetSoundUnit();
  ResetConsoleScreen();
  ResetFrameStep();
  ResetFonts();
  ResetWatchSlots();
  ResetInstallation();
  ResetErrorRecovery();
  ResetCompanionCopy();
}

}  // namespace quazmir
