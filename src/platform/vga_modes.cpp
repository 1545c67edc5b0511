// The mode sets of the adapter's firmware and the operations of its
// 640x480 16-colour screen and 80x25 text screen: pixels, lines, boxes, and
// text printed at a cursor with the platform's own glyphs.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/vga_state.h"

namespace quazmir {

namespace vga {

VgaState state;

namespace {

#include "platform/builtin_glyphs.inc"

struct ModeRegisters {
  VideoMode mode;
  PixelFormat format;
  MemoryWindow window;
  uint8_t miscOutput;
  uint8_t sequencer[kSequencerCount];
  uint8_t crtc[kCrtcCount];
};

// The register values the firmware writes for each mode.
constexpr ModeRegisters kModes[] = {
    {VideoMode::Text80x25,
     PixelFormat::Text,
     {0xB800, 0x8000},
     0x67,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}},
    {VideoMode::Mode13h,
     PixelFormat::PackedColour256,
     {0xA000, 0x10000},
     0x63,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF}},
    {VideoMode::Vga640x480,
     PixelFormat::Planar16,
     {0xA000, 0x10000},
     0xE3,
     {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF}},
};

constexpr uint8_t kTextAttributeDefault = 0x07;  // grey on black
constexpr int kTextColourDefault640 = 15;
constexpr int kLineInputLimit = 255;  // characters of one reply
constexpr const char* kRedoMessage = "Redo from start";
constexpr uint16_t kClearBytes = 64000;  // what a 256-colour clear writes

const ModeRegisters& RegistersOf(VideoMode mode) {
  for (const ModeRegisters& registers : kModes) {
    if (registers.mode == mode) return registers;
  }
  return kModes[0];
}

bool On640x480() { return state.mode == VideoMode::Vga640x480; }

int TextRows() { return On640x480() ? kGraphicsTextRows : kTextModeRows; }

// --- 640x480 pixels: bit 7 - (x mod 8) of byte 80y + x div 8, one plane per
// colour bit.

void PutPixel(int x, int y, int colour) {
  const int offset = y * kScreenBytesPerRow + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    if ((colour >> plane) & 1) {
      state.planes[plane][offset] |= bit;
    } else {
      state.planes[plane][offset] &= static_cast<uint8_t>(~bit);
    }
  }
}

// Pixels x1 to x2 of row y, a byte at a time where whole bytes are covered.
void FillSpan(int y, int x1, int x2, int colour) {
  const int rowStart = y * kScreenBytesPerRow;
  for (int byte = x1 / 8; byte <= x2 / 8; ++byte) {
    const int first = std::max(x1, byte * 8) - byte * 8;
    const int last = std::min(x2, byte * 8 + 7) - byte * 8;
    const uint8_t mask = static_cast<uint8_t>((0xFF >> first) & (0xFF << (7 - last)));
    for (int plane = 0; plane < kPlaneCount; ++plane) {
      uint8_t& target = state.planes[plane][rowStart + byte];
      target = ((colour >> plane) & 1) ? (target | mask) : (target & static_cast<uint8_t>(~mask));
    }
  }
}

// --- Text cells.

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

void ClearTextCells() {
  NoteChange();
  for (int cell = 0; cell < kTextModeRows * kTextColumns; ++cell) {
    state.planes[0][2 * cell] = ' ';
    state.planes[1][2 * cell] = kTextAttributeDefault;
  }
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

bool CanPrint() { return state.mode != VideoMode::Mode13h; }

// --- Mode sets.

void SetModeState(VideoMode mode) {
  NoteChange();
  std::memset(state.planes, 0, sizeof(state.planes));
  LoadModeRegisters(mode);
  state.shownSpanKnown = false;
  state.dacWriteIndex = 0;
  state.dacReadIndex = 0;
  state.dacWriteComponent = 0;
  state.dacReadComponent = 0;
  if (mode == VideoMode::Mode13h) {
    LoadDefaultPalette();
  } else {
    LoadStandardColours();
  }
  state.cursorRow = 0;
  state.cursorColumn = 0;
  state.textColour = mode == VideoMode::Vga640x480 ? kTextColourDefault640 : kTextAttributeDefault;
  std::memset(state.screenText, ' ', sizeof(state.screenText));
  if (mode == VideoMode::Text80x25) ClearTextCells();
}

}  // namespace

void LoadModeRegisters(VideoMode mode) {
  const ModeRegisters& registers = RegistersOf(mode);
  state.mode = mode;
  state.format = registers.format;
  state.window = registers.window;
  state.miscOutput = registers.miscOutput;
  std::memcpy(state.sequencer, registers.sequencer, sizeof(state.sequencer));
  std::memcpy(state.crtc, registers.crtc, sizeof(state.crtc));
  state.sequencerIndex = 0;
  state.crtcIndex = 0;
}

}  // namespace vga

const uint8_t* BuiltinGlyph(uint8_t code) { return &vga::kBuiltinGlyphs[code * vga::kCellHeight]; }

using vga::state;

void SetVideoMode(VideoMode mode) {
  vga::SetModeState(mode);
  CurrentHost().Pump();
}

VideoMode CurrentVideoMode() { return state.mode; }

void ClearScreen() {
  vga::NoteChange();
  state.cursorRow = 0;
  state.cursorColumn = 0;
  switch (state.mode) {
    case VideoMode::Vga640x480:
      for (auto& plane : state.planes)
        std::memset(plane, 0, kScreenHeight * vga::kScreenBytesPerRow);
      std::memset(state.screenText, ' ', sizeof(state.screenText));
      break;
    case VideoMode::Mode13h:
      // The clear writes the 64,000 bytes of the mode's window through the
      // processor's path, so with chain-4 off it reaches every plane the map
      // mask enables.
      for (uint16_t offset = 0; offset < vga::kClearBytes; ++offset) {
        PokeVideo(state.window.segment, offset, 0);
      }
      break;
    case VideoMode::Text80x25:
      vga::ClearTextCells();
      break;
  }
}

void SetPixel(int x, int y, int colour) {
  if (!vga::On640x480() || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) {
    return;
  }
  vga::PutPixel(x, y, colour);
  vga::NoteChange();
}

void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    SetPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (!vga::On640x480()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) vga::FillSpan(y, x1, x2, colour);
  vga::NoteChange();
}

void SetTextColour(int colour) { state.textColour = colour & 0x0F; }

void PrintText(std::string_view text, bool newLine) {
  if (!vga::CanPrint()) return;
  for (char c : text) vga::PutCharacter(static_cast<uint8_t>(c));
  if (newLine) vga::NextLine();
}

std::string LineInput(std::string_view prompt) {
  for (;;) {
    PrintText(prompt, false);
    std::string reply;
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

int GetPixel(int x, int y) {
  if (!vga::On640x480() || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) {
    return -1;
  }
  const int offset = y * vga::kScreenBytesPerRow + x / 8;
  const int shift = 7 - x % 8;
  int colour = 0;
  for (int plane = 0; plane < vga::kPlaneCount; ++plane) {
    colour |= ((state.planes[plane][offset] >> shift) & 1) << plane;
  }
  return colour;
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

void ResetDisplay() {
  // The record is plain data; cleared in place, as it is too large for a
  // temporary on the stack.
  const uint64_t changes = state.changes;
  std::memset(&state, 0, sizeof(state));
  state.changes = changes;
  vga::SetModeState(VideoMode::Text80x25);
}

namespace {

// The adapter comes up in text mode before anything resets it, so the
// first picture a front end shows is a blank text screen.
[[maybe_unused]] const bool poweredOn = (ResetDisplay(), true);

}  // namespace

}  // namespace quazmir
