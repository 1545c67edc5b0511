// The interface palette and the cartridge loading bar.
#include "toolkit/interface_palette.h"

#include <cmath>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "toolkit/fonts.h"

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

namespace {

constexpr int kBarCells = 60;
constexpr int16_t kBarX = 80;
constexpr int16_t kBarY = 272;
constexpr int16_t kBarColour = kDarkGreen;
constexpr char kDarkShade = static_cast<char>(178);
constexpr int16_t kPercentX = 520;
constexpr int16_t kPercentY = 254;
constexpr int16_t kPercentColour = kRed;
constexpr int kPercentBoxRight = 551;
constexpr int kPercentBoxBottom = 269;

}  // namespace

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

// The bar only ever grows during one load, so it is drawn again from the
// left without erasing. The percentage box is 32 pixels wide: " 100%" runs
// past it, which is how it has always looked.
void ShowLoadProgress() {
  const int32_t consumed = LastReadPosition(kCartridgeHandle);
  const int32_t length = FileLength(kCartridgeHandle);
  const double fraction = length > 0 ? static_cast<double>(consumed) / length : 0.0;

  // The default rounding of rint sends halves to the even neighbour.
  int blocks = static_cast<int>(std::rint(fraction * kBarCells));
  if (blocks < 0) blocks = 0;
  if (blocks > kBarCells) blocks = kBarCells;
  DrawText(kFont1OnScreen, std::string(blocks, kDarkShade), kBarX, kBarY, kBarColour);

  FillBox(kPercentX, kPercentY, kPercentBoxRight, kPercentBoxBottom, kGrey);
  // In whole numbers: the floating fraction of 29 bytes in 100 times 100 is
  // a hair below 29, which would show 28 per cent.
  const int64_t percent = length > 0 ? int64_t{consumed} * 100 / length : 0;
  DrawText(kFont1OnScreen, " " + std::to_string(percent) + "%", kPercentX, kPercentY,
           kPercentColour);
}

}  // namespace quazmir
