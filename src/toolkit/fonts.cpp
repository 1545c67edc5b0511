// The two 8x16 fonts and DrawText, on the 640x480 screen and on the
// console screen's drawing page.
#include "toolkit/fonts.h"

#include <span>

#include "machine/picture/console_screen.h"
#include "platform/files/dos_files.h"
#include "platform/host/bit_masks.h"
#include "platform/vga/display.h"

namespace quazmir {

FontStore fontStore;

namespace {

constexpr int32_t kGlyphsPosition = 51;  // byte offset 50: after the header

// A block that runs past the end of a short file fails through the error
// handler, which lets the load go on; that glyph keeps whatever it held.
void LoadFont(int font, int16_t handle) {
  SeekFile(handle, kGlyphsPosition);
  for (auto& glyph : fontStore.glyphs[font]) {
    ReadNext(handle, std::span<uint8_t>(glyph, kCellHeight));
  }
}

void DrawTextOnInterfaceScreen(int font, std::string_view text, int x, int y, int colour) {
  int left = x;
  for (char code : text) {
    const uint8_t* glyph = fontStore.glyphs[font][static_cast<uint8_t>(code)];
    for (int r = 0; r < kCellHeight; ++r) {
      for (int k = 7; k >= 0; --k) {
        if (glyph[r] & (1 << k)) SetPixel(left + 7 - k, y + r, colour);
      }
    }
    left += kCellWidth;
  }
}

// Onto the console page at the segment given. The page is unchained: the
// map mask picks the plane of each column, and it is written for every
// column visited, ink or not.
void DrawTextOnConsolePage(uint16_t page, int font, std::string_view text, int x, int y,
                           int colour) {
  const auto ink = static_cast<uint8_t>(colour & 0xFF);
  int left = x;
  for (char code : text) {
    const uint8_t* glyph = fontStore.glyphs[font][static_cast<uint8_t>(code)];
    for (int r = 0; r < kCellHeight; ++r) {
      const int rowOffset = kConsoleRowBytes * (y + r);
      for (int j = left; j < left + kCellWidth; ++j) {
        OutPort(kSequencerIndex, kSequencerMapMask);
        OutPort(kSequencerData, static_cast<uint8_t>(BitMasks[j & 3]));
        if (glyph[r] & BitMasks[7 - (j - left)]) {
          // A 16-bit offset, as the page is addressed; callers keep texts
          // inside the page, so it never wraps in practice.
          PokeVideo(page, static_cast<uint16_t>(rowOffset + (j >> 2)), ink);
        }
      }
    }
    left += kCellWidth;
  }
}

}  // namespace

void LoadFontGlyphs() {
  LoadFont(0, kFont0Handle);
  LoadFont(1, kFont1Handle);
}

void DrawText(int16_t selector, std::string_view text, int16_t x, int16_t y, int16_t colour) {
  switch (selector) {
    case 0:
    case 1:
      DrawTextOnInterfaceScreen(selector, text, x, y, colour);
      break;
    case 2:
    case 3:
      DrawTextOnConsolePage(drawingPage, selector - 2, text, x, y, colour);
      break;
    default:
      break;
  }
}

void DrawConsoleText(uint16_t page, int16_t font, std::string_view text, int16_t x, int16_t y,
                     int16_t colour) {
  if (font == 0 || font == 1) DrawTextOnConsolePage(page, font, text, x, y, colour);
}

void ResetFonts() { fontStore = {}; }

}  // namespace quazmir
