#include "program/cartridge/loading_bar.h"

#include <cmath>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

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
