// The frame renderer: the whole console picture drawn at once from the
// state at the frame's end, every byte read afresh from the store files.
#include "machine/picture/renderer.h"

#include <algorithm>
#include <array>
#include <span>

#include "machine/board/board.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/pattern_bits.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/store/memory_store.h"
#include "platform/host/bit_masks.h"
#include "platform/vga/display.h"

namespace quazmir {

namespace {

constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 240;
constexpr int kBorderWidth = 32;  // console columns left of the picture
constexpr int kPageBytes = kConsoleRowBytes * kPictureHeight;  // 19,200 per plane

constexpr int32_t kPaletteAddress = 0x3F00;
constexpr int32_t kSpritePaletteAddress = 0x3F10;
constexpr int32_t kAttributeOffset = 0x3C0;
constexpr int kTileRows = 30;
constexpr int kTileColumns = 32;

constexpr int kSpriteCount = 64;

// Where the frame being drawn goes: a page of the console screen (its
// segment) in the console's colours, or a grey preview on the 640x480
// screen.
struct RenderTarget {
  bool consolePage;
  PreviewTarget preview;  // when not consolePage
  uint16_t page;          // when consolePage
};

RenderTarget ConsolePageTarget(uint16_t page) { return {true, {}, page}; }

using Pattern = std::array<uint8_t, 16>;
using Palette = std::array<uint8_t, 16>;

void SetMapMask(uint8_t mask) {
  OutPort(kSequencerIndex, kSequencerMapMask);
  OutPort(kSequencerData, mask);
}

// The plane of a console column (columns of the border can be reached by
// sprites, but never negative ones).
void SetMapMaskForColumn(int consoleX) { SetMapMask(static_cast<uint8_t>(BitMasks[consoleX & 3])); }

// One byte into the plane the map mask already selects.
void PokeConsolePixel(uint16_t page, int consoleX, int consoleY, uint8_t colour) {
  PokeVideo(page, static_cast<uint16_t>(kConsoleRowBytes * consoleY + consoleX / 4), colour);
}

// The console shows colour c through DAC entry c + 1.
uint8_t ColourByte(uint8_t paletteByte) { return static_cast<uint8_t>(paletteByte + 1); }

uint8_t FillColour() {
  switch (ppu.mask & 0xE0) {
    case 0x00:
      return kFillBlack;
    case 0x20:
      return kFillRed;  // red emphasis
    case 0x40:
      return kFillGreen;  // green emphasis
    case 0x80:
      return kFillBlue;  // blue emphasis
    default:
      return 0;  // two or three bits: black
  }
}

Palette ReadPalette(int32_t address) {
  Palette palette{};
  ReadStore(StoreFile::PictureMemory, address, palette);
  return palette;
}

// The pattern tables are the cartridge's; a tile's 16 bytes never straddle
// one of its banks (1 KB at the least).
Pattern ReadPattern(int32_t table, uint8_t tile) {
  Pattern pattern{};
  ReadStoreAt(PictureSpot(table + 16 * tile), pattern);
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

// Calls tile(left, top, firstRow, endRow, group, pattern) once for each
// visible tile, row by row from the top and left to right: its picture
// position, the rows of it inside the picture, the attribute's palette
// group times 4 (0 without a grid) and its pattern.
template <typename Tile>
void ForEachVisibleTile(int32_t base, int offsetX, int offsetY, const AttributeGrid* grid,
                        Tile tile) {
  int32_t patternTable = BackgroundPatternTable();
  for (int ty = 0; ty < kTileRows; ++ty) {
    int y = 8 * ty;
    if (!TileRowVisible(offsetY, y)) continue;
    for (int tx = 0; tx < kTileColumns; ++tx) {
      int x = 8 * tx;
      if (!TileColumnVisible(offsetX, x)) continue;
      int group = grid != nullptr ? (*grid)[y / 16][x / 16] : 0;
      uint8_t number = ReadStore(StoreFile::PictureMemory, base + 32 * ty + tx);
      Pattern pattern = ReadPattern(patternTable, number);
      // The rows of the tile inside the picture, the same for every column.
      const int firstRow = std::max(0, -(offsetY + y));
      const int endRow = std::min(8, kPictureHeight - (offsetY + y));
      tile(offsetX + x, offsetY + y, firstRow, endRow, group, pattern);
    }
  }
}

// Calls beforeColumn(X) once for each pixel column of each visible tile and
// draw(X, Y, group, values) once for each such column inside the picture,
// with the pixel values v of its rows inside the picture from row Y down;
// X and Y are picture coordinates, group is the attribute's palette group
// times 4, 0 without a grid.
template <typename BeforeColumn, typename Draw>
void ForEachTileColumn(int32_t base, int offsetX, int offsetY, const AttributeGrid* grid,
                       BeforeColumn beforeColumn, Draw draw) {
  ForEachVisibleTile(
      base, offsetX, offsetY, grid,
      [&](int left, int top, int firstRow, int endRow, int group, const Pattern& pattern) {
        for (int j = 0; j < 8; ++j) {
          int X = left + 7 - j;
          beforeColumn(X);
          if (X < 0 || X >= kPictureWidth) continue;
          std::array<uint8_t, 8> values;
          for (int r = firstRow; r < endRow; ++r) {
            values[r - firstRow] = static_cast<uint8_t>(PixelValue(pattern, j, r));
          }
          draw(X, top + firstRow, group, std::span(values).first(endRow - firstRow));
        }
      });
}

// A picture's pixels in the console's colours, row by row, before they go
// to the page a plane at a time: a console column's plane is its number's
// two low bits (the border's 32 columns keep that plane for picture column
// X), and in each plane a picture row's bytes lie side by side.
constexpr int kPlaneCount = 4;  // the adapter's planes, one for each column of four
constexpr int kPlaneColumns = kPictureWidth / kPlaneCount;
using PictureRows = std::array<std::array<uint8_t, kPictureWidth>, kPictureHeight>;

// The rectangle of picture pixels a name table drawn at (offsetX, offsetY)
// covers, ends excluded; the columns of one plane in it, the first and how
// many.
struct Covered {
  int left, right, top, bottom;
  int FirstOf(int plane) const {
    return left + (plane - left % kPlaneCount + kPlaneCount) % kPlaneCount;
  }
  int CountOf(int plane) const {
    const int first = FirstOf(plane);
    return first < right ? (right - first + kPlaneCount - 1) / kPlaneCount : 0;
  }
};

// Each plane's bytes go out a row at a time, the map mask set once a plane;
// then the map mask is left as drawing column by column would leave it, at
// the plane of the last tile column looked at.
void PokePlaneRows(uint16_t page, const PictureRows& pixels, const Covered& covered,
                   int lastColumn) {
  std::array<uint8_t, kPlaneColumns> bytes{};
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    const int first = covered.FirstOf(plane);
    const int count = covered.CountOf(plane);
    if (count == 0) continue;
    SetMapMaskForColumn(first + kBorderWidth);
    for (int Y = covered.top; Y < covered.bottom; ++Y) {
      const auto& row = pixels[static_cast<size_t>(Y)];
      for (int i = 0; i < count; ++i) bytes[i] = row[first + kPlaneCount * i];
      PokeVideoRun(page, static_cast<uint16_t>(kConsoleRowBytes * Y + (first + kBorderWidth) / 4),
                   1, std::span(bytes).first(count));
    }
  }
  SetMapMaskForColumn(lastColumn + kBorderWidth);
}

// A tile's row of eight pixels in their colours, the leftmost in the lowest
// byte: each byte picks one of the four colours by its two pattern bits.
uint64_t TileRowColours(uint8_t low, uint8_t high, const std::array<uint8_t, 4>& colours) {
  const uint64_t lowSet = kSpreadBits[low] * 0xFF;  // 0xFF in each byte whose bit is set
  const uint64_t highSet = kSpreadBits[high] * 0xFF;
  const auto each = [&colours](int v) { return colours[v] * kLowBitOfEachByte; };
  const uint64_t withoutHigh = (each(1) & lowSet) | (each(0) & ~lowSet);
  const uint64_t withHigh = (each(3) & lowSet) | (each(2) & ~lowSet);
  return (withHigh & highSet) | (withoutHigh & ~highSet);
}

void DrawNameTableConsole(uint16_t page, int32_t base, int offsetX, int offsetY) {
  Palette bgPal = ReadPalette(kPaletteAddress);
  AttributeGrid grid = ReadAttributeGrid(base);
  // Colour 0 of a group is drawn too: it shows the group's own first
  // palette byte. Every pixel of the rectangle is written once, so the
  // order of the writes leaves the same page.
  PictureRows pixels;  // only the covered rectangle is read, all of it written
  int lastColumn = -1;
  bool looked = false;
  ForEachVisibleTile(
      base, offsetX, offsetY, &grid,
      [&](int left, int top, int firstRow, int endRow, int group, const Pattern& pattern) {
        // Column by column the last looked at is the tile's leftmost.
        lastColumn = left;
        looked = true;
        std::array<uint8_t, 4> colours{};
        for (int v = 0; v < 4; ++v) colours[v] = ColourByte(bgPal[group + v]);
        // Column c of the tile, leftmost first, is pattern bit 7 - c.
        const int from = std::max(0, -left);
        const int to = std::min(8, kPictureWidth - left);
        for (int r = firstRow; r < endRow; ++r) {
          auto& row = pixels[static_cast<size_t>(top + r)];
          if (from == 0 && to == 8) {
            const uint64_t line = TileRowColours(pattern[r], pattern[8 + r], colours);
            for (int c = 0; c < 8; ++c) row[left + c] = static_cast<uint8_t>(line >> (8 * c));
            continue;
          }
          for (int c = from; c < to; ++c) {
            row[left + c] = colours[PixelValue(pattern, 7 - c, r)];
          }
        }
      });
  if (!looked) return;
  const Covered covered{std::max(0, offsetX), std::min(kPictureWidth, offsetX + kPictureWidth),
                        std::max(0, offsetY), std::min(kPictureHeight, offsetY + kPictureHeight)};
  if (covered.left >= covered.right || covered.top >= covered.bottom) {
    SetMapMaskForColumn(lastColumn + kBorderWidth);
    return;
  }
  PokePlaneRows(page, pixels, covered, lastColumn);
}

// The preview has no palette: the greys show the pixel values themselves.
void DrawNameTablePreview(const PreviewTarget& preview, int32_t base, int offsetX, int offsetY) {
  ForEachTileColumn(
      base, offsetX, offsetY, nullptr, [](int) {},
      [&preview](int X, int Y, int, std::span<const uint8_t> values) {
        for (size_t i = 0; i < values.size(); ++i) {
          SetPixel(preview.left + X, preview.top + Y + static_cast<int>(i),
                   preview.firstGrey + values[i]);
        }
      });
}

// The unscrolled preview leaves the transparent pixels in the box colour.
void DrawUnscrolledPreview(const PreviewTarget& preview, int32_t base) {
  ForEachTileColumn(
      base, 0, 0, nullptr, [](int) {},
      [&preview](int X, int Y, int, std::span<const uint8_t> values) {
        for (size_t i = 0; i < values.size(); ++i) {
          if (values[i] == 0) continue;
          SetPixel(preview.left + X, preview.top + Y + static_cast<int>(i),
                   preview.firstGrey + values[i]);
        }
      });
}

void DrawNameTableOn(const RenderTarget& target, int32_t base, int offsetX, int offsetY) {
  base = MapNameTable(base);
  if (target.consolePage) {
    DrawNameTableConsole(target.page, base, offsetX, offsetY);
  } else {
    DrawNameTablePreview(target.preview, base, offsetX, offsetY);
  }
}

void DrawBackground(const RenderTarget& target) {
  if (ppu.scrollX == 0 && ppu.scrollY == 0) {
    DrawNameTableOn(target, SelectedNameTable(0), 0, 0);
    return;
  }
  // The selected table moved left and up, continued on the right, below
  // and below right by its neighbours.
  const int sx = ppu.scrollX;
  const int sy = ppu.scrollY;
  DrawNameTableOn(target, SelectedNameTable(3), 256 - sx, 240 - sy);
  DrawNameTableOn(target, SelectedNameTable(2), -sx, 240 - sy);
  DrawNameTableOn(target, SelectedNameTable(1), 256 - sx, -sy);
  DrawNameTableOn(target, SelectedNameTable(0), -sx, -sy);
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

void DrawSpritesConsole(uint16_t page) {
  ppu.status |= kSpriteZeroFlag;
  Palette sprPal = ReadPalette(kSpritePaletteAddress);
  ForEachSpritePixel([](int px) { SetMapMaskForColumn(px + kBorderWidth); },
                     [&sprPal, page](int px, int py, int index, int) {
                       PokeConsolePixel(page, px + kBorderWidth, py, ColourByte(sprPal[index]));
                     });
}

// The preview stays inside its area: columns past the picture, which the
// console screen shows in its right border, would land on the panel's
// bevel, and nothing refills them.
void DrawSpritesPreview(const PreviewTarget& preview) {
  ppu.status |= kSpriteZeroFlag;
  ForEachSpritePixel([](int) {},
                     [&preview](int px, int py, int, int v) {
                       if (px >= kPictureWidth) return;
                       SetPixel(preview.left + px, preview.top + py, preview.firstGrey + v);
                     });
}

void FillPage(uint16_t page, uint8_t colour) {
  SetMapMask(0x0F);
  FillVideo(page, 0, kPageBytes, colour);
}

// The preview's greys show the pixel values; the backdrop keeps the box.
void DrawTruePicturePreview(const PreviewTarget& preview) {
  TruePicture picture;
  BuildTruePicture(picture);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int value = picture.entries[y][x] & 3;
      if (value != 0) SetPixel(preview.left + x, preview.top + y, preview.firstGrey + value);
    }
  }
}

}  // namespace

// The true picture: each pixel's colour, its emphasis shown as the
// nearest console colour; the border keeps the fill colour of no
// emphasis.
void RenderTrueConsoleFrame(uint16_t page) {
  TruePicture picture;
  BuildTruePicture(picture);
  FillPage(page, kFillBlack);
  // A plane at a time, a row at a time, as the background is drawn; the
  // last plane is that of the last column, so the map mask is left as
  // drawing column by column would leave it.
  // Every picture colour's byte is looked up once a frame, not per pixel.
  constexpr size_t kPictureColours = 512;  // 64 colours times 8 emphases
  std::array<uint8_t, kPictureColours> shown;
  for (size_t c = 0; c < kPictureColours; ++c) {
    shown[c] = ColourByte(EmphasisedColour(static_cast<uint16_t>(c)));
  }
  PictureRows pixels;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      pixels[y][x] = shown[picture.colours[y][x] & (kPictureColours - 1)];
    }
  }
  PokePlaneRows(page, pixels, Covered{0, kPictureWidth, 0, kPictureHeight}, kPictureWidth - 1);
}

void RenderTrueConsoleFrame() { RenderTrueConsoleFrame(drawingPage); }

void DrawNameTable(int32_t base, int16_t offsetX, int16_t offsetY) {
  DrawNameTableOn(ConsolePageTarget(drawingPage), base, offsetX, offsetY);
}

void RenderConsoleFrame(uint16_t page) {
  FillPage(page, FillColour());
  if ((ppu.mask & 0x08) != 0) DrawBackground(ConsolePageTarget(page));
  if ((ppu.mask & 0x10) != 0) DrawSpritesConsole(page);
}

void RenderConsoleFrame() { RenderConsoleFrame(drawingPage); }

void FlipPages() {
  OutPort(kCrtcIndex, kCrtcStartAddressHigh);
  if (backPage != 0) {
    OutPort(kCrtcData, kShowPage1);  // page 1 was drawn: show it
    drawingPage = kPage0Segment;
  } else {
    OutPort(kCrtcData, kShowPage0);
    drawingPage = kPage1Segment;
  }
  backPage = static_cast<int16_t>(~backPage);
}

void RenderPreview(const PreviewTarget& preview) {
  FillBox(preview.left, preview.top, preview.left + kPictureWidth - 1,
          preview.top + kPictureHeight - 1, preview.background);
  if (truePicture) {
    DrawTruePicturePreview(preview);
    return;
  }
  if ((ppu.mask & 0x08) != 0) {
    if (ppu.scrollX == 0 && ppu.scrollY == 0) {
      DrawUnscrolledPreview(preview, MapNameTable(SelectedNameTable(0)));
    } else {
      DrawBackground({false, preview, 0});
    }
  }
  if ((ppu.mask & 0x10) != 0) DrawSpritesPreview(preview);
}

}  // namespace quazmir
