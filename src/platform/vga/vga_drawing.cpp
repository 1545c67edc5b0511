// The 640x480 16-colour screen's drawing: pixels, lines and boxes, straight
// into the four planes.
#include <algorithm>
#include <cstdlib>

#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

// --- 640x480 pixels: bit 7 - (x mod 8) of byte 80y + x div 8, one plane per
// colour bit.

void PutPixel(int x, int y, int colour) {
  // Nothing is clipped here; SetPixel has checked the range. Pixel (10, 2) is bit 0x20 of byte
  // 161.
  const int offset = y * kScreenBytesPerRow + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    // Planes whose colour bit is 0 are cleared, so the old colour is replaced: colour 5 sets
    // planes 0 and 2 and clears 1 and 3.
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
    // For x 3 to 12 the masks are 0x1F in byte 0 and 0xF8 in byte 1; a fully covered byte gets
    // 0xFF.
    const uint8_t mask = static_cast<uint8_t>((0xFF >> first) & (0xFF << (7 - last)));
    for (int plane = 0; plane < kPlaneCount; ++plane) {
      uint8_t& target = state.planes[plane][rowStart + byte];
      target = ((colour >> plane) & 1) ? (target | mask) : (target & static_cast<uint8_t>(~mask));
    }
  }
}

}  // namespace

}  // namespace vga

using vga::state;

void SetPixel(int x, int y, int colour) {
  if (!vga::On640x480() || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) {
    return;
  }
  vga::PutPixel(x, y, colour);
  vga::NoteChange();
}

// Bresenham's line, both ends included. SetPixel drops the points off the screen, but the loop
// still walks through them.
void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    SetPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    // Taken once before both tests, so one pass can step in x and y together. From (0, 0) to (4,
    // 2) the points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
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
  // Corners may come in any order and both are filled; sorting must precede the clamping, which
  // treats x1 and y1 as the low ends.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  // A box wholly outside ends up reversed: x 700 to 710 becomes 700 to 639.
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) vga::FillSpan(y, x1, x2, colour);
  vga::NoteChange();
}

int GetPixel(int x, int y) {
  if (!vga::On640x480() || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) {
    // Distinct from the colours 0 to 15.
    return -1;
  }
  const int offset = y * vga::kScreenBytesPerRow + x / 8;
  const int shift = 7 - x % 8;
  int colour = 0;
  for (int plane = 0; plane < vga::kPlaneCount; ++plane) {
    // Gathers one bit from each plane, the inverse of PutPixel.
    colour |= ((state.planes[plane][offset] >> shift) & 1) << plane;
  }
  return colour;
}

}  // namespace quazmir
