// The one-line text entry field of the 640x480 screens.
#include "toolkit/text_field.h"

#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"
#include "toolkit/panels.h"

namespace quazmir {

namespace {

constexpr int16_t kEmptyColour = kTan;
constexpr int16_t kTextColour = kBlack;

uint8_t NextKeyCode() {
  std::string key;
  while (key.empty()) key = ReadKey();
  return static_cast<uint8_t>(key[0]);
}

}  // namespace

// A typed character goes over the light shade of its cell without clearing
// it; only Backspace gives a cell back its empty look (on the grey that the
// callers put behind the field).
std::string ReadTextField(int16_t x, int16_t y, int16_t capacity) {
  const int right = x + kCellWidth * capacity;
  DrawPanel(kSunkenStyle, x - 2, y - 2, right + 1, y + 17);
  DrawText(kFont1OnScreen, std::string(capacity > 0 ? capacity : 0, kLightShade), x, y,
           kEmptyColour);

  std::string text;
  int16_t cursor = x;
  for (;;) {
    const uint8_t code = NextKeyCode();
    if (code == kKeyEnter) break;
    if (code == kKeyBackspace) {
      if (cursor > x) {
        text.pop_back();
        cursor -= kCellWidth;
        FillBox(cursor, y, cursor + 7, y + 15, kGrey);
        DrawText(kFont1OnScreen, std::string(1, kLightShade), cursor, y, kEmptyColour);
      }
    } else if (code >= 32 && code <= 126) {
      if (cursor < right) {
        text.push_back(static_cast<char>(code));
        DrawText(kFont0OnScreen, text.substr(text.size() - 1), cursor, y, kTextColour);
        cursor += kCellWidth;
      }
    }
  }
  return text;
}

}  // namespace quazmir
