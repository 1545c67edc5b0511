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

constexpr int kStopped = -1;

// The next key's first character (0 for an extended key), or kStopped
// once `stop` says so.
int NextKeyCode(const std::function<bool()>& stop) {
  std::string key;
  while (key.empty()) {
    key = ReadKey();
    if (key.empty() && stop && stop()) return kStopped;
  }
  return static_cast<uint8_t>(key[0]);
}

// The field's sunken edge and its empty cells.
void DrawEmptyField(int16_t x, int16_t y, int16_t capacity) {
  const int right = x + kCellWidth * capacity;
  DrawPanel(kSunkenStyle, x - 2, y - 2, static_cast<int16_t>(right + 1), y + 17);
  DrawText(kFont1OnScreen, std::string(capacity > 0 ? capacity : 0, kLightShade), x, y,
           kEmptyColour);
}

bool Printable(uint8_t code) { return code >= 32 && code <= 126; }

// A typed character goes over the light shade of its cell without clearing
// it; only Backspace gives a cell back its empty look (on the grey that the
// callers put behind the field).
void DrawTypedCharacter(char character, int16_t cursor, int16_t y) {
  DrawText(kFont0OnScreen, std::string(1, character), cursor, y, kTextColour);
}

}  // namespace

std::string ReadTextField(int16_t x, int16_t y, int16_t capacity) {
  std::string text;
  ReadTextFieldUntil(x, y, capacity, nullptr, text);
  return text;
}

bool ReadTextFieldUntil(int16_t x, int16_t y, int16_t capacity, const std::function<bool()>& stop,
                        std::string& text) {
  const int right = x + kCellWidth * capacity;
  DrawEmptyField(x, y, capacity);

  text.clear();
  int16_t cursor = x;
  for (;;) {
    const int next = NextKeyCode(stop);
    if (next == kStopped) return false;
    const auto code = static_cast<uint8_t>(next);
    if (code == kKeyEnter) break;
    if (code == kKeyBackspace) {
      if (cursor > x) {
        text.pop_back();
        cursor -= kCellWidth;
        FillBox(cursor, y, cursor + 7, y + 15, kGrey);
        DrawText(kFont1OnScreen, std::string(1, kLightShade), cursor, y, kEmptyColour);
      }
    } else if (Printable(code)) {
      if (cursor < right) {
        text.push_back(static_cast<char>(code));
        DrawTypedCharacter(text.back(), cursor, y);
        cursor += kCellWidth;
      }
    }
  }
  return true;
}

void ShowTextField(int16_t x, int16_t y, int16_t capacity, const std::string& text) {
  DrawEmptyField(x, y, capacity);
  std::string shown;
  for (const char character : text) {
    if (Printable(static_cast<uint8_t>(character))) shown.push_back(character);
  }
  const size_t cells = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  if (shown.size() > cells) shown.erase(0, shown.size() - cells);
  int16_t cursor = x;
  for (const char character : shown) {
    DrawTypedCharacter(character, cursor, y);
    cursor = static_cast<int16_t>(cursor + kCellWidth);
  }
}

}  // namespace quazmir
