// Text printed at a cursor with the platform's own glyphs, on the 640x480
// screen and in the 80x25 text mode, and the firmware's line input.
#include <cstring>

#include "platform/keyboard/keyboard.h"
#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

#include "platform/vga/builtin_glyphs.inc"

constexpr int kLineInputLimit = 255;  // characters of one reply
constexpr const char* kRedoMessage = "Redo from start";

bool CanPrint() { return state.mode != VideoMode::Mode13h; }

void WriteCell(int row, int column, uint8_t code) {
  NoteChange();
  if (On640x480()) {
    const uint8_t* glyph = BuiltinGlyph(code);
    for (int line = 0; line < kCellHeight; ++line) {
      const int offset = (row * kCellHeight + line) * kScreenBytesPerRow + column;
      for (int plane = 0; plane < kPlaneCount; ++plane) {
        state.planes[plane][offset] = ((state.textColour >> plane) & 1) ? glyph[line] : 0;
      }
    }
    state.screenText[row][column] = code;
    return;
  }
  // Text mode: character in plane 0, attribute in plane 1, at the even
  // address of the cell as odd/even addressing stores them.
  const int offset = 2 * (row * kTextColumns + column);
  state.planes[0][offset] = code;
  state.planes[1][offset] = static_cast<uint8_t>(state.textColour & 0x0F);
}

void ScrollUp() {
  NoteChange();
  if (On640x480()) {
    const int rowBytes = kCellHeight * kScreenBytesPerRow;
    const int screenBytes = kScreenHeight * kScreenBytesPerRow;
    for (auto& plane : state.planes) {
      std::memmove(plane, plane + rowBytes, screenBytes - rowBytes);
      std::memset(plane + screenBytes - rowBytes, 0, rowBytes);
    }
    std::memmove(state.screenText[0], state.screenText[1],
                 sizeof(state.screenText) - sizeof(state.screenText[0]));
    std::memset(state.screenText[kGraphicsTextRows - 1], ' ', kTextColumns);
    return;
  }
  for (int cell = 0; cell < (kTextModeRows - 1) * kTextColumns; ++cell) {
    state.planes[0][2 * cell] = state.planes[0][2 * (cell + kTextColumns)];
    state.planes[1][2 * cell] = state.planes[1][2 * (cell + kTextColumns)];
  }
  for (int column = 0; column < kTextColumns; ++column) {
    const int cell = (kTextModeRows - 1) * kTextColumns + column;
    state.planes[0][2 * cell] = ' ';
    state.planes[1][2 * cell] = kTextAttributeDefault;
  }
}

void NextLine() {
  state.cursorColumn = 0;
  if (++state.cursorRow >= TextRows()) {
    ScrollUp();
    state.cursorRow = TextRows() - 1;
  }
}

// The cursor stays one past the last column until the next character, so a
// line of exactly 80 characters followed by a line end advances only once.
void PutCharacter(uint8_t code) {
  if (state.cursorColumn >= kTextColumns) NextLine();
  WriteCell(state.cursorRow, state.cursorColumn, code);
  ++state.cursorColumn;
}

void BackUpOneCell() {
  if (state.cursorColumn > 0) {
    --state.cursorColumn;
  } else if (state.cursorRow > 0) {
    --state.cursorRow;
    state.cursorColumn = kTextColumns - 1;
  }
  WriteCell(state.cursorRow, state.cursorColumn, ' ');
}

}  // namespace

void ClearTextCells() {
  NoteChange();
  for (int cell = 0; cell < kTextModeRows * kTextColumns; ++cell) {
    state.planes[0][2 * cell] = ' ';
    state.planes[1][2 * cell] = kTextAttributeDefault;
  }
}

}  // namespace vga

const uint8_t* BuiltinGlyph(uint8_t code) { return &vga::kBuiltinGlyphs[code * vga::kCellHeight]; }

using vga::state;

void SetTextColour(int colour) { state.textColour = colour & 0x0F; }

void PrintText(std::string_view text, bool newLine) {
  if (!vga::CanPrint()) return;
  for (char c : text) vga::PutCharacter(static_cast<uint8_t>(c));
  if (newLine) vga::NextLine();
}

std::string LineInput(std::string_view prompt, std::string_view typed) {
  for (;;) {
    PrintText(prompt, false);
    std::string reply(typed.substr(0, vga::kLineInputLimit));
    PrintText(reply, false);
    typed = {};
    for (;;) {
      const std::string key = WaitKeyText();
      if (key.size() != 1) continue;  // extended keys do not edit
      const uint8_t code = static_cast<uint8_t>(key[0]);
      if (code == static_cast<uint8_t>(kKeyEnter)) break;
      if (code == static_cast<uint8_t>(kKeyBackspace)) {
        if (!reply.empty()) {
          reply.pop_back();
          if (vga::CanPrint()) vga::BackUpOneCell();
        }
        continue;
      }
      if (code < 0x20 || code == 0x7F || reply.size() >= vga::kLineInputLimit) continue;
      reply.push_back(static_cast<char>(code));
      PrintText(key, false);
    }
    PrintText("", true);
    if (reply.find(',') == std::string::npos) return reply;
    PrintText(vga::kRedoMessage);
  }
}

int TextCursorRow() { return state.cursorRow; }

int TextCursorColumn() { return state.cursorColumn; }

std::string TextRow(int row) {
  std::string text;
  if (!vga::CanPrint() || row < 0 || row >= vga::TextRows()) return text;
  for (int column = 0; column < vga::kTextColumns; ++column) {
    if (vga::On640x480()) {
      text.push_back(static_cast<char>(state.screenText[row][column]));
    } else {
      text.push_back(static_cast<char>(state.planes[0][2 * (row * vga::kTextColumns + column)]));
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace quazmir
