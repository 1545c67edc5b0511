// The two 8x16 bitmap fonts and the one text-drawing operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace quazmir {

struct FontStore {
  uint8_t glyphs[2][256][16];  // font, character code, row
};
extern FontStore fontStore;

// The handles the installation set-up opens the two font files on.
constexpr int16_t kFont0Handle = 2;
constexpr int16_t kFont1Handle = 3;

// A font file is missing or empty.
constexpr int16_t kErrorFontMissing = 255;

// Reads the glyphs of both open font files.
void LoadFontGlyphs();

// Selector 0/1: font 0/1 on the 640x480 screen; 2/3: font 0/1 on the console
// screen's drawing page; anything else draws nothing.
void DrawText(int16_t selector, std::string_view text, int16_t x, int16_t y, int16_t colour);

void ResetFonts();

}  // namespace quazmir
