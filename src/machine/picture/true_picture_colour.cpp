// The colour emphasis of the console's own picture. The screen's colour
// entries hold the console's 64 colours and nothing more, so an
// emphasised colour is shown as the console colour nearest to it: each
// emphasis bit ($2001 bit 5 red, 6 green, 7 blue) dims the other two
// primaries to three quarters of their strength, and the console colour
// with the least squared distance in red, green and blue is taken (the
// lower number on a tie). The factor is the commonly quoted one for this
// console, not measured here.
#include <array>
#include <cstdint>

#include "machine/picture/console_screen.h"
#include "machine/picture/true_picture.h"

namespace quazmir {
namespace {

constexpr int kConsoleColours = 64;
constexpr int kEmphasisCount = 8;
constexpr int kDimmedNumerator = 3;  // three quarters
constexpr int kDimmedDenominator = 4;

using EmphasisTable = std::array<std::array<uint8_t, kConsoleColours>, kEmphasisCount>;

int Dimmed(int primary, bool dim) {
  return dim ? primary * kDimmedNumerator / kDimmedDenominator : primary;
}

uint8_t NearestColour(int red, int green, int blue) {
  int best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (int c = 0; c < kConsoleColours; ++c) {
    const ConsoleColour& entry = ConsolePalette[c + 1];
    const int dr = entry.red - red;
    const int dg = entry.green - green;
    const int db = entry.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

EmphasisTable MakeEmphasisTable() {
  EmphasisTable table{};
  for (int emphasis = 0; emphasis < kEmphasisCount; ++emphasis) {
    const bool red = (emphasis & 1) != 0;
    const bool green = (emphasis & 2) != 0;
    const bool blue = (emphasis & 4) != 0;
    for (int c = 0; c < kConsoleColours; ++c) {
      if (emphasis == 0) {
        table[0][static_cast<size_t>(c)] = static_cast<uint8_t>(c);
        continue;
      }
      const ConsoleColour& entry = ConsolePalette[c + 1];
      table[static_cast<size_t>(emphasis)][static_cast<size_t>(c)] =
          NearestColour(Dimmed(entry.red, green || blue), Dimmed(entry.green, red || blue),
                        Dimmed(entry.blue, red || green));
    }
  }
  return table;
}

}  // namespace

uint8_t EmphasisedColour(uint16_t colour) {
  static const EmphasisTable table = MakeEmphasisTable();
  return table[static_cast<size_t>((colour >> 6) & 7)][static_cast<size_t>(colour & 0x3F)];
}

}  // namespace quazmir
