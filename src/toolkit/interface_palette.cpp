// The interface palette: the 16 colours of the 640x480 screens.
#include "toolkit/interface_palette.h"

#include "platform/vga/display.h"

namespace quazmir {

const int32_t InterfacePalette[16] = {
    0,        // 0 black
    63,       // 1 red
    8255,     // 2 orange
    16191,    // 3 yellow
    8192,     // 4 dark green
    4128768,  // 5 blue
    4128816,  // 6 violet
    16128,    // 7 green
    4138509,  // 8 light blue
    2621440,  // 9 dark blue
    1056816,  // 10 tan
    4128,     // 11 brown
    1052688,  // 12 dark grey
    2105376,  // 13 grey
    3158064,  // 14 light grey
    4144959,  // 15 white
};

void SetPaletteColour(int16_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  OutPort(kDacWriteIndex, static_cast<uint8_t>(entry));
  OutPort(kDacData, red);
  OutPort(kDacData, green);
  OutPort(kDacData, blue);
}

void SetPaletteEntry(int16_t entry, int32_t packed) {
  SetPaletteColour(entry, static_cast<uint8_t>(packed & 63),
                   static_cast<uint8_t>((packed / 256) & 63), static_cast<uint8_t>(packed / 65536));
}

void SetInterfacePalette() {
  for (int16_t entry = 0; entry < 16; ++entry) SetPaletteEntry(entry, InterfacePalette[entry]);
}

}  // namespace quazmir
