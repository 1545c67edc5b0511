#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/cartridge/loading_bar.h"

namespace quazmir {

// Checks the iNES image named as typed (upper case, trimmed) and copies it
// into the four store files; ends the program on an invalid file.
void LoadCartridge(std::string_view fileName);

// Why LoadCartridge would refuse the named file ("it is empty", "it has no
// iNES header"), "" when it would load it; nothing is changed and no
// failure ends the program.
std::string CartridgeProblem(std::string_view fileName);

// The host path of the battery file open as the running cartridge's work
// RAM (its name with .SAV in place of its extension), "" when none is.
std::string BatteryFilePath();

}  // namespace quazmir
