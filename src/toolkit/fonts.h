// The two 8x16 bitmap fonts and the one text-drawing operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace quazmir {

struct FontStore {
  uint8_t glyphs[2][256][16];  // font, character code, row
};
extern FontStore fontStore;

// A glyph's cell, in pixels.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The light shade (code page 437) that marks an empty cell of a text field.
constexpr char kLightShade = static_cast<char>(176);

// Reads the glyphs of both open font files.
void LoadFontGlyphs();

// The selectors of DrawText: font 0 or 1 on the 640x480 screen, or on the
// console screen's drawing page. Any other selector draws nothing.
constexpr int16_t kFont0OnScreen = 0;
constexpr int16_t kFont1OnScreen = 1;
constexpr int16_t kFont0OnConsole = 2;
constexpr int16_t kFont1OnConsole = 3;

void DrawText(int16_t selector, std::string_view text, int16_t x, int16_t y, int16_t colour);
// Font 0 or 1 on the console page at the segment given, whichever page is
// being drawn.
void DrawConsoleText(uint16_t page, int16_t font, std::string_view text, int16_t x, int16_t y,
                     int16_t colour);

void ResetFonts();

}  // namespace quazmir
