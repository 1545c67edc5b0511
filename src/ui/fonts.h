// The two 8x16 bitmap fonts and the one text-drawing operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace quazmir {

struct FontStore {
  uint8_t glyphs[2][256][16];  // font, character code, row
};
extern FontStore fontStore;

// Reads the glyphs of both open font files (handles kFont0Handle and
// kFont1Handle of app/installation.h).
void LoadFontGlyphs();

// Selector 0/1: font 0/1 on the 640x480 screen; 2/3: font 0/1 on the console
// screen's drawing page; anything else draws nothing.
void DrawText(int16_t selector, std::string_view text, int16_t x, int16_t y, int16_t colour);

void ResetFonts();

}  // namespace quazmir
