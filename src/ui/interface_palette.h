#pragma once

#include <cstdint>

namespace quazmir {

// The 16 colours of the 640x480 screens, packed R + 256 G + 65536 B (0..63).
extern const int32_t InterfacePalette[16];

void SetInterfacePalette();
// Redraws the loading bar and percentage from the cartridge file's position.
void ShowLoadProgress();

}  // namespace quazmir
