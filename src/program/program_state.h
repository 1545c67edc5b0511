// Module-wide values shared by every subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quazmir {

// What the debugger does now, with the 16-bit values it has always had;
// every value but ConsolePicture becomes Stepping at each frame end.
enum class DebuggerMode : int16_t {
  BuildScreen = -1,    // the debugger screen is to be drawn in full
  ConsolePicture = 0,  // no debugger: the console picture is shown
  Stepping = 1,        // refreshed and waiting for a key after every instruction
  RunToFrameEnd = 2,   // the screen kept, running on to the frame end
};
extern DebuggerMode debuggerMode;
// 0 or -1: whether the frame-rate text is drawn on the console screen.
extern int16_t showFrameRate;
// The typed cartridge name without its drive and directory.
extern std::string cartridgeName;
// The host path of the loaded cartridge's file, "" before one is loaded.
extern std::string cartridgePath;
// The SHA-256 of the loaded cartridge's header and of the ROM it claims, in
// hex, taken as it loads; "" before one is loaded.
extern std::string loadedCartridgeHash;
// A cartridge named on the command line: the title screen's field shows it
// as if typed, and the program goes on as after Enter.
struct NamedCartridge {
  bool given;
  std::string name;
};
extern NamedCartridge namedCartridge;

// One line naming the maker of this program (title screen, debugger title
// line and the text screens of the installation set-up).
constexpr std::string_view kMakersNotice = "(c) 2026 The QUAZMIR developers, free software";
// The title screen's line naming where the program's home is.
constexpr std::string_view kWebSiteLine =
    "News, source and help: see the README that came with QUAZMIR";
constexpr std::string_view kVersionLine = "v0.20 gamma 2";

// The text in upper case (ASCII letters) without spaces at either end: how
// every typed name and reply is taken.
std::string UpperTrimmed(std::string_view text);

// A room of the program that keeps a module-wide record of its own
// registers the reset that sets it back, once, beside the record:
//   [[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetRewind);
// ResetAllState runs every registered reset, in no set order: each sets
// only its own room's record. Always true.
using StateReset = void (*)();
bool RegisterStateReset(StateReset reset);

// Sets every module-wide record of the program, the toolkit, the machine and
// the platform back to the state it has when the program starts, for tests
// (the program's rooms by the resets they registered):
// most of it zero, but not all. The sound unit keeps the defaults written in
// its record (the noise shift register 1, the sample address $C000 and
// length 1, periods of the lowest index); the file handles are closed with
// drive C's folder read again from the environment; the display is the
// cleared text mode; the test host's clock is at noon; the program's hooks
// are removed (InstallProgramHooks puts them back); the companion copy
// looks in the install prefix's data folder again. The bit masks are
// constant and need no reset.
void ResetAllState();

}  // namespace quazmir
