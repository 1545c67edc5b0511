#pragma once

#include <cstdint>

namespace quazmir {

// The 16 colours of the 640x480 screens by name.
constexpr int16_t kBlack = 0;
constexpr int16_t kRed = 1;
constexpr int16_t kOrange = 2;
constexpr int16_t kYellow = 3;
constexpr int16_t kDarkGreen = 4;
constexpr int16_t kBlue = 5;
constexpr int16_t kViolet = 6;
constexpr int16_t kGreen = 7;
constexpr int16_t kLightBlue = 8;
constexpr int16_t kDarkBlue = 9;
constexpr int16_t kTan = 10;
constexpr int16_t kBrown = 11;
constexpr int16_t kDarkGrey = 12;
constexpr int16_t kGrey = 13;  // the face of every panel
constexpr int16_t kLightGrey = 14;
constexpr int16_t kWhite = 15;

// The same colours, packed R + 256 G + 65536 B (0..63).
extern const int32_t InterfacePalette[16];

void SetInterfacePalette();
// One palette entry through the DAC ports (index to 3C8h, then red, green
// and blue, 0..63, to 3C9h).
void SetPaletteColour(int16_t entry, uint8_t red, uint8_t green, uint8_t blue);
// The same from a packed value R + 256 G + 65536 B.
void SetPaletteEntry(int16_t entry, int32_t packed);
}  // namespace quazmir
