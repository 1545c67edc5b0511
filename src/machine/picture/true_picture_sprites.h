// The sprites of one line of the console's own picture, private to the
// picture's files: the search for the line's eight and the layer they
// draw.
#pragma once

#include <array>
#include <cstdint>

#include "machine/picture/true_picture.h"
#include "machine/picture/true_picture_memory.h"

namespace quazmir {

constexpr int kSpriteCount = 64;
constexpr int kSpritesPerLine = 8;
using SpriteMemory = std::array<uint8_t, 4 * kSpriteCount>;

// The first eight sprites in memory order whose rows cover the line, and
// the ninth if there is one (the simple rule, not the console's faulty
// search).
struct LineSprites {
  std::array<uint8_t, kSpritesPerLine> index;
  int count;
  int ninth;  // -1: none
};
LineSprites FindLineSprites(const SpriteMemory& sprites, int line, int32_t control);

// The dot of the searching line at which the search meets the ninth.
int OverflowDot(int ninth);

// A line's sprite layer: the entry (16 + group * 4 + value) of the front
// sprite at each pixel, 0 where none is opaque, with its priority bit and
// where sprite 0 is opaque.
struct SpriteLine {
  std::array<uint8_t, kTruePictureWidth> entry;
  std::array<bool, kTruePictureWidth> behind;
  std::array<bool, kTruePictureWidth> spriteZero;
};
void DrawSpriteLine(PictureMemoryView& memory, const SpriteMemory& sprites,
                    const LineSprites& found, int line, const WalkRegisters& registers,
                    SpriteLine& out);

}  // namespace quazmir
