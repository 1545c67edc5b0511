#pragma once

#include <cstdint>

namespace quazmir {

// The 16 colours of the 640x480 screens, packed R + 256 G + 65536 B (0..63).
extern const int32_t InterfacePalette[16];

void SetInterfacePalette();
// One palette entry through the DAC ports (index to 3C8h, then red, green
// and blue, 0..63, to 3C9h).
void SetPaletteColour(int16_t entry, uint8_t red, uint8_t green, uint8_t blue);
// The same from a packed value R + 256 G + 65536 B.
void SetPaletteEntry(int16_t entry, int32_t packed);
// Redraws the loading bar and percentage from the cartridge file's position.
void ShowLoadProgress();

}  // namespace quazmir
