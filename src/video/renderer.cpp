// The frame renderer: the whole console picture drawn at once from the
// state at the frame's end, every byte read afresh from the store files.
#include "video/renderer.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/shared_state.h"
#include "cpu/address_space.h"
#include "memory/memory_store.h"
#include "platform/display.h"
#include "video/console_screen.h"

namespace quazmir {

namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint8_t kMapMaskIndex = 0x02;
constexpr uint8_t kStartAddressHighIndex = 0x0C;

constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 240;
constexpr int kBorderWidth = 32;  // console columns left of the picture
constexpr int kRowBytes = 80;
constexpr int kPageBytes = kRowBytes * kPictureHeight;  // 19,200 per plane

constexpr int32_t kPaletteAddress = 0x3F00;
constexpr int32_t kSpritePaletteAddress = 0x3F10;
constexpr int32_t kAttributeOffset = 0x3C0;
constexpr int kTileRows = 30;
constexpr int kTileColumns = 32;

constexpr int kSpriteCount = 64;
constexpr int32_t kSpriteZeroFlag = 0x40;

// The preview's place on the debugger screen and its colours.
constexpr int kPreviewLeft = 6;
constexpr int kPreviewTop = 24;
constexpr int kPreviewBackground = 0;
constexpr int kPreviewDarkGrey = 12;  // 12 + v: dark grey to white

using Pattern = std::array<uint8_t, 16>;
using Palette = std::array<uint8_t, 16>;

void SetMapMask(uint8_t mask) {
  OutPort(kSequencerIndex, kMapMaskIndex);
  OutPort(kSequencerData, mask);
}

// The plane of a console column (columns of the border can be reached by
// sprites, but never negative ones).
void SetMapMaskForColumn(int consoleX) { SetMapMask(static_cast<uint8_t>(BitMasks[consoleX & 3])); }

// One byte into the plane the map mask already selects.
void PokeConsolePixel(int consoleX, int consoleY, uint8_t colour) {
  PokeVideo(drawingPage, static_cast<uint16_t>(kRowBytes * consoleY + consoleX / 4), colour);
}

// Bytes into the plane the map mask already selects, one row apart from
// console pixel (consoleX, consoleY) down.
void PokeConsoleColumn(int consoleX, int consoleY, std::span<const uint8_t> colours) {
  PokeVideoRun(drawingPage, static_cast<uint16_t>(kRowBytes * consoleY + consoleX / 4), kRowBytes,
               colours);
}

// The console shows colour c through DAC entry c + 1.
uint8_t ColourByte(uint8_t paletteByte) { return static_cast<uint8_t>(paletteByte + 1); }

uint8_t FillColour() {
  switch (ppu.mask & 0xE0) {
    case 0x00:
      return 65;
    case 0x20:
      return 66;  // red emphasis
    case 0x40:
      return 67;  // green emphasis
    case 0x80:
      return 68;  // blue emphasis
    default:
      return 0;  // two or three bits: black
  }
}

Palette ReadPalette(int32_t address) {
  Palette palette{};
  ReadStore(StoreFile::PictureMemory, address, palette);
  return palette;
}

Pattern ReadPattern(int32_t table, uint8_t tile) {
  Pattern pattern{};
  ReadStore(StoreFile::PictureMemory, table + 16 * tile, pattern);
  return pattern;
}

// v of column bit j, row r: bit 7 is the leftmost pixel.
int PixelValue(const Pattern& pattern, int j, int r) {
  return ((pattern[r] >> j) & 1) + 2 * ((pattern[8 + r] >> j) & 1);
}

int32_t BackgroundPatternTable() { return (ppu.control & 0x10) != 0 ? 0x1000 : 0x0000; }
int32_t SpritePatternTable() { return (ppu.control & 0x08) != 0 ? 0x1000 : 0x0000; }
int32_t SelectedNameTable(int k) { return 0x2000 + 0x400 * ((ppu.control & 3) ^ k); }

// Palette group times 4 of each 16x16-pixel block; row 15 is filled but
// lies below the 30 tile rows.
using AttributeGrid = std::array<std::array<uint8_t, 16>, 16>;

AttributeGrid ReadAttributeGrid(int32_t base) {
  std::array<uint8_t, 64> bytes{};
  ReadStore(StoreFile::PictureMemory, base + kAttributeOffset, bytes);
  AttributeGrid grid{};
  for (int k = 0; k < 64; ++k) {
    uint8_t b = bytes[k];
    int row = 2 * (k / 8);
    int column = 2 * (k % 8);
    grid[row][column] = static_cast<uint8_t>((b & 0x03) * 4);
    grid[row][column + 1] = static_cast<uint8_t>(b & 0x0C);
    grid[row + 1][column] = static_cast<uint8_t>((b & 0x30) / 4);
    grid[row + 1][column + 1] = static_cast<uint8_t>((b & 0xC0) / 16);
  }
  return grid;
}

bool TileRowVisible(int offsetY, int y) { return offsetY + y >= -7 && offsetY + y <= 239; }
bool TileColumnVisible(int offsetX, int x) { return offsetX + x >= -8 && offsetX + x <= 255; }
bool InPicture(int X, int Y) { return X >= 0 && X < kPictureWidth && Y >= 0 && Y < kPictureHeight; }

void DrawNameTableConsole(int32_t base, int offsetX, int offsetY) {
  Palette bgPal = ReadPalette(kPaletteAddress);
  AttributeGrid grid = ReadAttributeGrid(base);
  int32_t patternTable = BackgroundPatternTable();
  for (int ty = 0; ty < kTileRows; ++ty) {
    int y = 8 * ty;
    if (!TileRowVisible(offsetY, y)) continue;
    for (int tx = 0; tx < kTileColumns; ++tx) {
      int x = 8 * tx;
      if (!TileColumnVisible(offsetX, x)) continue;
      int group = grid[y / 16][x / 16];
      uint8_t tile = ReadStore(StoreFile::PictureMemory, base + 32 * ty + tx);
      Pattern pattern = ReadPattern(patternTable, tile);
      // The rows of the tile inside the picture, the same for every column.
      const int firstRow = std::max(0, -(offsetY + y));
      const int endRow = std::min(8, kPictureHeight - (offsetY + y));
      for (int j = 0; j < 8; ++j) {
        int X = offsetX + x + 7 - j;
        SetMapMaskForColumn(X + kBorderWidth);
        if (X < 0 || X >= kPictureWidth) continue;
        // Colour 0 of a group is drawn too: it shows the group's own first
        // palette byte. The column's pixels go to the plane as one run.
        std::array<uint8_t, 8> column;
        for (int r = firstRow; r < endRow; ++r) {
          column[r - firstRow] = ColourByte(bgPal[group + PixelValue(pattern, j, r)]);
        }
        PokeConsoleColumn(X + kBorderWidth, offsetY + y + firstRow,
                          std::span(column).first(endRow - firstRow));
      }
    }
  }
}

// The preview has no palette: the greys show the pixel values themselves.
void DrawNameTablePreview(int32_t base, int offsetX, int offsetY) {
  int32_t patternTable = BackgroundPatternTable();
  for (int ty = 0; ty < kTileRows; ++ty) {
    int y = 8 * ty;
    if (!TileRowVisible(offsetY, y)) continue;
    for (int tx = 0; tx < kTileColumns; ++tx) {
      int x = 8 * tx;
      if (!TileColumnVisible(offsetX, x)) continue;
      uint8_t tile = ReadStore(StoreFile::PictureMemory, base + 32 * ty + tx);
      Pattern pattern = ReadPattern(patternTable, tile);
      for (int j = 0; j < 8; ++j) {
        int X = offsetX + x + 7 - j;
        for (int r = 0; r < 8; ++r) {
          int Y = offsetY + y + r;
          if (!InPicture(X, Y)) continue;
          SetPixel(kPreviewLeft + X, kPreviewTop + Y, kPreviewDarkGrey + PixelValue(pattern, j, r));
        }
      }
    }
  }
}

// The unscrolled preview leaves the transparent pixels in the box colour.
void DrawUnscrolledPreview(int32_t base) {
  int32_t patternTable = BackgroundPatternTable();
  for (int ty = 0; ty < kTileRows; ++ty) {
    for (int tx = 0; tx < kTileColumns; ++tx) {
      uint8_t tile = ReadStore(StoreFile::PictureMemory, base + 32 * ty + tx);
      Pattern pattern = ReadPattern(patternTable, tile);
      for (int j = 0; j < 8; ++j) {
        for (int r = 0; r < 8; ++r) {
          int v = PixelValue(pattern, j, r);
          if (v == 0) continue;
          SetPixel(kPreviewLeft + 8 * tx + 7 - j, kPreviewTop + 8 * ty + r, kPreviewDarkGrey + v);
        }
      }
    }
  }
}

void DrawBackground() {
  if (ppu.scrollX == 0 && ppu.scrollY == 0) {
    DrawNameTable(SelectedNameTable(0), 0, 0);
    return;
  }
  // The selected table moved left and up, continued on the right, below
  // and below right by its neighbours.
  int16_t sx = ppu.scrollX;
  int16_t sy = ppu.scrollY;
  DrawNameTable(SelectedNameTable(3), static_cast<int16_t>(256 - sx),
                static_cast<int16_t>(240 - sy));
  DrawNameTable(SelectedNameTable(2), static_cast<int16_t>(-sx), static_cast<int16_t>(240 - sy));
  DrawNameTable(SelectedNameTable(1), static_cast<int16_t>(256 - sx), static_cast<int16_t>(-sy));
  DrawNameTable(SelectedNameTable(0), static_cast<int16_t>(-sx), static_cast<int16_t>(-sy));
}

struct SpritePixel {
  int px;
  int py;
};

// The picture position of column bit j, row r of a sprite at (x, y).
SpritePixel SpritePixelAt(int x, int y, int flip, int j, int r) {
  bool horizontal = (flip & 0x40) != 0;
  bool vertical = (flip & 0x80) != 0;
  return {horizontal ? x + j : x + 7 - j, vertical ? y + 8 - r : y + 1 + r};
}

// Calls draw(px, py, v) for every opaque pixel of every sprite, sprite 0
// first so that later sprites cover earlier ones; beforeColumn(px) runs
// once per pixel column. Rows below the picture are not drawn: the page
// holds only 240 rows, and what lies past it belongs to the other page.
template <typename BeforeColumn, typename Draw>
void ForEachSpritePixel(BeforeColumn beforeColumn, Draw draw) {
  std::array<uint8_t, 4 * kSpriteCount> sprites{};
  ReadStore(StoreFile::SpriteMemory, 0, sprites);
  int32_t patternTable = SpritePatternTable();
  for (int s = 0; s < kSpriteCount; ++s) {
    int y = sprites[4 * s];
    uint8_t tile = sprites[4 * s + 1];
    int attributes = sprites[4 * s + 2];
    int x = sprites[4 * s + 3];
    int group = (attributes & 3) * 4;
    int flip = attributes & 0xC0;
    Pattern pattern = ReadPattern(patternTable, tile);
    for (int j = 0; j < 8; ++j) {
      beforeColumn(SpritePixelAt(x, y, flip, j, 0).px);
      for (int r = 0; r < 8; ++r) {
        int v = PixelValue(pattern, j, r);
        if (v == 0) continue;
        SpritePixel pixel = SpritePixelAt(x, y, flip, j, r);
        if (pixel.py >= kPictureHeight) continue;
        draw(pixel.px, pixel.py, group + v, v);
      }
    }
  }
}

void DrawSpritesConsole() {
  ppu.status |= kSpriteZeroFlag;
  Palette sprPal = ReadPalette(kSpritePaletteAddress);
  ForEachSpritePixel([](int px) { SetMapMaskForColumn(px + kBorderWidth); },
                     [&sprPal](int px, int py, int index, int) {
                       PokeConsolePixel(px + kBorderWidth, py, ColourByte(sprPal[index]));
                     });
}

// The preview stays inside its area: columns past the picture, which the
// console screen shows in its right border, would land on the panel's
// bevel, and nothing refills them.
void DrawSpritesPreview() {
  ppu.status |= kSpriteZeroFlag;
  ForEachSpritePixel([](int) {},
                     [](int px, int py, int, int v) {
                       if (px >= kPictureWidth) return;
                       SetPixel(kPreviewLeft + px, kPreviewTop + py, kPreviewDarkGrey + v);
                     });
}

void FillPage(uint8_t colour) {
  SetMapMask(0x0F);
  FillVideo(drawingPage, 0, kPageBytes, colour);
}

}  // namespace

int32_t MapNameTable(int32_t base) {
  switch (ppu.mirroring) {
    case 0:
      return base & ~0x0400;  // horizontal: 2400h -> 2000h, 2C00h -> 2800h
    case 1:
      return base & ~0x0800;  // vertical: 2800h -> 2000h, 2C00h -> 2400h
    default:
      return base;  // four-screen
  }
}

void DrawNameTable(int32_t base, int16_t offsetX, int16_t offsetY) {
  base = MapNameTable(base);
  if (debuggerMode == 0) {
    DrawNameTableConsole(base, offsetX, offsetY);
  } else {
    DrawNameTablePreview(base, offsetX, offsetY);
  }
}

void RenderConsoleFrame() {
  FillPage(FillColour());
  if ((ppu.mask & 0x08) != 0) DrawBackground();
  if ((ppu.mask & 0x10) != 0) DrawSpritesConsole();
}

void FlipPages() {
  OutPort(kCrtcIndex, kStartAddressHighIndex);
  if (backPage != 0) {
    OutPort(kCrtcData, 79);  // page 1 was drawn: show it
    drawingPage = kPage0Segment;
  } else {
    OutPort(kCrtcData, 0);
    drawingPage = kPage1Segment;
  }
  backPage = static_cast<int16_t>(~backPage);
}

void RenderPreview() {
  FillBox(kPreviewLeft, kPreviewTop, kPreviewLeft + kPictureWidth - 1,
          kPreviewTop + kPictureHeight - 1, kPreviewBackground);
  if ((ppu.mask & 0x08) != 0) {
    if (ppu.scrollX == 0 && ppu.scrollY == 0) {
      DrawUnscrolledPreview(MapNameTable(SelectedNameTable(0)));
    } else {
      DrawBackground();
    }
  }
  if ((ppu.mask & 0x10) != 0) DrawSpritesPreview();
}

}  // namespace quazmir
