#pragma once

#include <cstdint>
#include <string_view>

#include "program/cartridge/loading_bar.h"

namespace quazmir {

// Checks the iNES image named as typed (upper case, trimmed) and copies it
// into the four store files; ends the program on an invalid file.
void LoadCartridge(std::string_view fileName);

}  // namespace quazmir
