/*
 * Holds the state shared across the program and resets it in one call, together with the platform,
 * the machine, the fonts and whatever registered a reset.
 */
#include "program/program_state.h"

#include <vector>

#include "machine/machine_state.h"
#include "platform/host/ascii.h"
#include "platform/host/host.h"
#include "toolkit/fonts.h"

namespace quazmir {

DebuggerMode debuggerMode;
int16_t showFrameRate;
std::string cartridgeName;
std::string cartridgePath;
std::string loadedCartridgeHash;
NamedCartridge namedCartridge;

namespace {

// Filled as the program starts, before main, by each room's registration.
std::vector<StateReset>& RoomResets() {
  // Built on the first call, so a registration during another source file's static initialisation
  // finds the list ready.
  static std::vector<StateReset> resets;
  return resets;
}

}  // namespace

bool RegisterStateReset(StateReset reset) {
  RoomResets().push_back(reset);
  return true;
}

std::string UpperTrimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Cannot fail once first is found: "  a b " gives 2 and 4, so three characters, "A B".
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
  ResetFonts();
  // Registration order across source files is not fixed, so no reset may rely on another having
  // run.
  for (const StateReset reset : RoomResets()) reset();
}

}  // namespace quazmir
