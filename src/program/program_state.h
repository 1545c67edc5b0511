// Module-wide values shared by every subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quazmir {

// 0 console picture, -1 debugger screen to be built, 1 stepping, 2 running
// to the frame end; every non-zero value becomes 1 at each frame end.
extern int16_t debuggerMode;
// 0 or -1: whether the frame-rate text is drawn on the console screen.
extern int16_t showFrameRate;
// The typed cartridge name without its drive and directory.
extern std::string cartridgeName;
// The host path of the loaded cartridge's file, "" before one is loaded.
extern std::string cartridgePath;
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

// Sets every module-wide record of the program and the platform back to its
// start state (all zero), for tests.
void ResetAllState();

}  // namespace quazmir
