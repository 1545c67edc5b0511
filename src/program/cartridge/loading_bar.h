// The loading bar of the cartridge loader: a track of blocks and a
// percentage that follow the read position of the cartridge file.
#pragma once

#include <cstdint>

namespace quazmir {

// The handle the cartridge loader reads the cartridge file through; the
// loading bar follows its read position.
constexpr int16_t kCartridgeHandle = 5;

// Redraws the loading bar and percentage from the cartridge file's position.
void ShowLoadProgress();

}  // namespace quazmir
