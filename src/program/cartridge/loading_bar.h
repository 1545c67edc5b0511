// The loading bar of the cartridge loader: a track of blocks and a
// percentage that follow the read position of the cartridge file.
#pragma once

#include <cstdint>

namespace quazmir {

// Redraws the loading bar and percentage from the read position of the
// cartridge file (open on kCartridgeHandle).
void ShowLoadProgress();

}  // namespace quazmir
