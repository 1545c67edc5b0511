// The sprites of one line of the console's own picture.
#include "machine/picture/true_picture_sprites.h"

namespace quazmir {
namespace {

constexpr int kEvaluationDot = 65;      // the sprite search's first dot
constexpr int32_t kTallSprites = 0x20;  // $2000 bits
constexpr int32_t kSpriteTable = 0x08;

int SpriteHeight(int32_t control) { return (control & kTallSprites) != 0 ? 16 : 8; }

// One sprite's row of pixel values on the line, leftmost first. A tall
// sprite takes its table from the tile's bit 0, its halves from the even
// tile and the next, and a vertical flip turns all 16 rows over.
std::array<uint8_t, 8> SpriteRow(PictureMemoryView& memory, const SpriteMemory& sprites, int s,
                                 int line, const WalkRegisters& registers) {
  const int32_t control = registers.control;
  const int height = SpriteHeight(control);
  const uint8_t tile = sprites[static_cast<size_t>(4 * s + 1)];
  const uint8_t attributes = sprites[static_cast<size_t>(4 * s + 2)];
  int row = line - (sprites[static_cast<size_t>(4 * s)] + 1);
  if ((attributes & 0x80) != 0) row = height - 1 - row;
  int32_t address = 0;
  if (height == 16) {
    address = (tile & 1) * 0x1000 + 16 * ((tile & 0xFE) + (row >> 3));
  } else {
    address = ((control & kSpriteTable) != 0 ? 0x1000 : 0x0000) + 16 * tile;
  }
  const uint8_t low = memory.Pattern(address + (row & 7), registers);
  const uint8_t high = memory.Pattern(address + 8 + (row & 7), registers);
  std::array<uint8_t, 8> values{};
  for (int i = 0; i < 8; ++i) {
    const int bit = (attributes & 0x40) != 0 ? i : 7 - i;
    values[static_cast<size_t>(i)] =
        static_cast<uint8_t>(((low >> bit) & 1) | (((high >> bit) & 1) << 1));
  }
  return values;
}

}  // namespace

LineSprites FindLineSprites(const SpriteMemory& sprites, int line, int32_t control) {
  LineSprites found{};
  found.ninth = -1;
  const int height = SpriteHeight(control);
  for (int s = 0; s < kSpriteCount; ++s) {
    const int row = line - (sprites[static_cast<size_t>(4 * s)] + 1);
    if (row < 0 || row >= height) continue;
    if (found.count == kSpritesPerLine) {
      found.ninth = s;
      break;
    }
    found.index[static_cast<size_t>(found.count++)] = static_cast<uint8_t>(s);
  }
  return found;
}

// The search reads each sprite's Y in two dots and copies the rest of an
// eight found in six more.
int OverflowDot(int ninth) { return kEvaluationDot + 2 * ninth + 6 * kSpritesPerLine; }

void DrawSpriteLine(PictureMemoryView& memory, const SpriteMemory& sprites,
                    const LineSprites& found, int line, const WalkRegisters& registers,
                    SpriteLine& out) {
  out.entry.fill(0);
  out.behind.fill(false);
  out.spriteZero.fill(false);
  // The lower-numbered sprite is in front: a pixel once taken stays.
  for (int k = 0; k < found.count; ++k) {
    const int s = found.index[static_cast<size_t>(k)];
    const std::array<uint8_t, 8> values = SpriteRow(memory, sprites, s, line, registers);
    const uint8_t attributes = sprites[static_cast<size_t>(4 * s + 2)];
    const int x0 = sprites[static_cast<size_t>(4 * s + 3)];
    for (int i = 0; i < 8; ++i) {
      const auto x = static_cast<size_t>(x0 + i);
      if (x >= kTruePictureWidth || values[static_cast<size_t>(i)] == 0) continue;
      if (s == 0) out.spriteZero[x] = true;
      if (out.entry[x] != 0) continue;
      out.entry[x] =
          static_cast<uint8_t>(16 + (attributes & 3) * 4 + values[static_cast<size_t>(i)]);
      out.behind[x] = (attributes & 0x20) != 0;
    }
  }
}

}  // namespace quazmir
