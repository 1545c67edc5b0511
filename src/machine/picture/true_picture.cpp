// The console's own picture. The frame is walked line by line: before each
// line the changes made during the line above take effect, the scroll
// moving on as the console's address registers move it (v's fine and
// coarse Y step at the end of a rendered line, its horizontal bits come
// from t, a $2006 pair sets it whole). The same walk finds the lines of
// the sprite-0 hit and the sprite overflow ahead of time, so the run loop
// can raise them at their cycle.
#include "machine/picture/true_picture.h"

#include <algorithm>
#include <span>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/picture/pattern_bits.h"
#include "machine/picture/ppu_state.h"
#include "machine/store/memory_store.h"

namespace quazmir {

bool truePicture;
PictureFrameState pictureFrame;

namespace {

constexpr int kWidth = kTruePictureWidth;
constexpr int kHeight = kTruePictureHeight;
constexpr int kDotsPerLine = 341;
constexpr int kSpriteCount = 64;
constexpr int kSpritesPerLine = 8;
constexpr int kTilesPerLine = 33;  // 32 and the one fine x scrolls in

constexpr int32_t kShowBackgroundLeft = 0x02;  // $2001 bits
constexpr int32_t kShowSpritesLeft = 0x04;
constexpr int32_t kShowBackground = 0x08;
constexpr int32_t kShowSprites = 0x10;
constexpr int32_t kTallSprites = 0x20;  // $2000 bits
constexpr int32_t kBackgroundTable = 0x10;
constexpr int32_t kSpriteTable = 0x08;

constexpr int32_t kHorizontalBits = 0x041F;  // coarse X and the name table's bit 10
constexpr int32_t kFineYStep = 0x1000;
constexpr int32_t kCoarseY = 0x03E0;

// The registers a line is drawn with.
struct LineRegisters {
  int32_t control;
  int32_t mask;
  int32_t t;
  int32_t fineX;
  int32_t v;
  int16_t mirroring;
  std::array<int32_t, kBoardSlotCount> patternOffsets;
};

bool Rendering(int32_t mask) { return (mask & (kShowBackground | kShowSprites)) != 0; }

// v's step to the next row: fine Y into coarse Y, which wraps from 29 to 0
// into the other name table below, and from 31 to 0 within its own.
int32_t IncrementY(int32_t v) {
  if ((v & 0x7000) != 0x7000) return v + kFineYStep;
  v &= ~0x7000;
  int32_t y = (v & kCoarseY) >> 5;
  if (y == 29) {
    y = 0;
    v ^= 0x0800;
  } else if (y == 31) {
    y = 0;
  } else {
    y += 1;
  }
  return (v & ~kCoarseY) | (y << 5);
}

// Walks the frame's list from its start, one line at a time.
class FrameWalk {
 public:
  FrameWalk() {
    const PictureFrameState& frame = pictureFrame;
    registers_ = {frame.startControl,
                  frame.startMask,
                  frame.startT,
                  frame.startFineX,
                  frame.startV,
                  frame.startMirroring,
                  {}};
    std::copy(std::begin(frame.startPatternOffsets), std::end(frame.startPatternOffsets),
              registers_.patternOffsets.begin());
    // The pre-render line's changes, then its copy of all of t into v.
    ApplyChangesOf(-1);
    if (Rendering(registers_.mask)) registers_.v = registers_.t;
    line_ = 0;
  }

  // Moves on to the next line.
  void NextLine() {
    const bool rendered = Rendering(registers_.mask);
    const int32_t setV = ApplyChangesOf(line_);
    if (rendered) {
      registers_.v = IncrementY(registers_.v);
      registers_.v = (registers_.v & ~kHorizontalBits) | (registers_.t & kHorizontalBits);
    }
    if (setV >= 0) registers_.v = setV;
    line_ += 1;
  }

  const LineRegisters& registers() const { return registers_; }
  int line() const { return line_; }
  // The board's state changed at the last step: fetched tiles are stale.
  bool boardChanged() const { return boardChanged_; }

 private:
  // Applies the changes made during a line; the v of the last $2006 pair
  // among them, or -1.
  int32_t ApplyChangesOf(int line) {
    const PictureFrameState& frame = pictureFrame;
    int32_t setV = -1;
    boardChanged_ = false;
    while (next_ < frame.changeCount && frame.changeLine[next_] <= line) {
      const int k = next_++;
      registers_.control = frame.changeControl[k];
      registers_.mask = frame.changeMask[k];
      registers_.t = frame.changeT[k];
      registers_.fineX = frame.changeFineX[k];
      if (frame.changeSetsV[k]) setV = frame.changeV[k];
      std::array<int32_t, kBoardSlotCount> patternOffsets{};
      std::copy_n(&frame.changePatternOffsets[k * kBoardSlotCount], kBoardSlotCount,
                  patternOffsets.begin());
      if (frame.changeMirroring[k] != registers_.mirroring ||
          patternOffsets != registers_.patternOffsets) {
        boardChanged_ = true;
      }
      registers_.mirroring = frame.changeMirroring[k];
      registers_.patternOffsets = patternOffsets;
    }
    return setV;
  }

  LineRegisters registers_{};
  int line_ = 0;
  int next_ = 0;
  bool boardChanged_ = false;
};

using Pattern = std::array<uint8_t, 16>;

// The lookups take the board's slots and arrangement as the line's
// registers hold them, which are those of the band being drawn.
Pattern ReadPattern(int32_t address, const LineRegisters& registers) {
  Pattern pattern{};
  ReadStoreAt(PictureSpot(address, registers.patternOffsets), pattern);
  return pattern;
}

// Bytes of one name table in a row, read where the table is stored.
void ReadNameBytes(int32_t address, const LineRegisters& registers, std::span<uint8_t> bytes) {
  if (bytes.empty()) return;
  ReadStore(StoreFile::PictureMemory, MapNameTable(address, registers.mirroring), bytes);
}

// The 33 tiles a line fetches, kept while the lines below fetch the same
// row of the same tables (a working table of one walk, as the designed
// renderer's attribute grid is of one table).
class TileRow {
 public:
  void Fetch(const LineRegisters& registers, bool boardChanged) {
    const int32_t key = registers.v & 0x0FFF;  // coarse X and Y, name table
    const int32_t table = (registers.control & kBackgroundTable) != 0 ? 0x1000 : 0x0000;
    if (valid_ && !boardChanged && key == key_ && table == table_) return;
    valid_ = true;
    key_ = key;
    table_ = table;
    const int32_t coarseX = key & 0x1F;
    const int32_t coarseY = (key & kCoarseY) >> 5;
    const int32_t first = 0x2000 | (key & 0x0C00);  // the table the line starts in
    const int32_t second = first ^ 0x0400;          // its neighbour on the right
    std::array<uint8_t, kTilesPerLine> names{};
    const int inFirst = 32 - coarseX;
    ReadNameBytes(first + coarseY * 32 + coarseX, registers, std::span(names).first(inFirst));
    ReadNameBytes(second + coarseY * 32, registers, std::span(names).subspan(inFirst));
    std::array<uint8_t, 8> firstAttributes{};
    std::array<uint8_t, 8> secondAttributes{};
    ReadNameBytes(first + 0x3C0 + (coarseY >> 2) * 8, registers, firstAttributes);
    ReadNameBytes(second + 0x3C0 + (coarseY >> 2) * 8, registers, secondAttributes);
    const int shiftY = (coarseY & 2) << 1;
    for (int i = 0; i < kTilesPerLine; ++i) {
      const int column = (coarseX + i) & 31;
      const uint8_t attribute =
          i < inFirst ? firstAttributes[column >> 2] : secondAttributes[column >> 2];
      groups_[i] = static_cast<uint8_t>(((attribute >> (shiftY | (column & 2))) & 3) * 4);
      patterns_[i] = ReadPattern(table_ + 16 * names[i], registers);
    }
  }

  // The line's background entries: group * 4 + value, 0 where transparent;
  // a tile's eight pixels at a time, eight bytes of one number (the
  // leftmost pixel in the lowest), then the line from the fine scroll on.
  void Draw(const LineRegisters& registers, std::array<uint8_t, kWidth>& out) const {
    const int row = (registers.v >> 12) & 7;
    std::array<uint8_t, 8 * kTilesPerLine> wide{};
    for (int tile = 0; tile < kTilesPerLine; ++tile) {
      const Pattern& pattern = patterns_[tile];
      uint64_t values = kSpreadBits[pattern[row]] | (kSpreadBits[pattern[8 + row]] << 1);
      // A value of 1 to 3 gets the group; no byte can carry into the next.
      const uint64_t shown = (values | (values >> 1)) & kLowBitOfEachByte;
      values += shown * groups_[tile];
      for (int i = 0; i < 8; ++i) wide[8 * tile + i] = static_cast<uint8_t>(values >> (8 * i));
    }
    std::copy_n(wide.begin() + registers.fineX, kWidth, out.begin());
  }

 private:
  bool valid_ = false;
  int32_t key_ = 0;
  int32_t table_ = 0;
  std::array<uint8_t, kTilesPerLine> groups_{};
  std::array<Pattern, kTilesPerLine> patterns_{};
};

void DrawBackgroundLine(TileRow& tiles, const FrameWalk& walk, std::array<uint8_t, kWidth>& out) {
  const LineRegisters& registers = walk.registers();
  if ((registers.mask & kShowBackground) == 0) {
    out.fill(0);
    return;
  }
  tiles.Fetch(registers, walk.boardChanged());
  tiles.Draw(registers, out);
  if ((registers.mask & kShowBackgroundLeft) == 0) std::fill_n(out.begin(), 8, 0);
}

using SpriteMemory = std::array<uint8_t, 4 * kSpriteCount>;

SpriteMemory ReadSpriteMemory() {
  SpriteMemory sprites{};
  ReadStore(StoreFile::SpriteMemory, 0, sprites);
  return sprites;
}

int SpriteHeight(int32_t control) { return (control & kTallSprites) != 0 ? 16 : 8; }

// The first eight sprites in memory order whose rows cover the line, and
// whether a ninth does (the simple rule, not the console's faulty search).
struct LineSprites {
  std::array<uint8_t, kSpritesPerLine> index;
  int count;
  bool overflow;
};

LineSprites FindLineSprites(const SpriteMemory& sprites, int line, int32_t control) {
  LineSprites found{};
  const int height = SpriteHeight(control);
  for (int s = 0; s < kSpriteCount; ++s) {
    const int row = line - (sprites[4 * s] + 1);
    if (row < 0 || row >= height) continue;
    if (found.count == kSpritesPerLine) {
      found.overflow = true;
      break;
    }
    found.index[found.count++] = static_cast<uint8_t>(s);
  }
  return found;
}

// One sprite's row of pixel values on the line, leftmost first. A tall
// sprite takes its table from the tile's bit 0, its halves from the even
// tile and the next, and a vertical flip turns all 16 rows over.
std::array<uint8_t, 8> SpriteRow(const SpriteMemory& sprites, int s, int line,
                                 const LineRegisters& registers) {
  const int32_t control = registers.control;
  const int height = SpriteHeight(control);
  const uint8_t tile = sprites[4 * s + 1];
  const uint8_t attributes = sprites[4 * s + 2];
  int row = line - (sprites[4 * s] + 1);
  if ((attributes & 0x80) != 0) row = height - 1 - row;
  int32_t address = 0;
  if (height == 16) {
    address = (tile & 1) * 0x1000 + 16 * ((tile & 0xFE) + (row >> 3));
  } else {
    address = ((control & kSpriteTable) != 0 ? 0x1000 : 0x0000) + 16 * tile;
  }
  const Pattern pattern = ReadPattern(address, registers);
  const int r = row & 7;
  std::array<uint8_t, 8> values{};
  for (int i = 0; i < 8; ++i) {
    const int bit = (attributes & 0x40) != 0 ? i : 7 - i;
    values[i] =
        static_cast<uint8_t>(((pattern[r] >> bit) & 1) | (((pattern[8 + r] >> bit) & 1) << 1));
  }
  return values;
}

// A line's sprite layer: the entry (16 + group * 4 + value) of the front
// sprite at each pixel, 0 where none is opaque, with its priority bit and
// where sprite 0 is opaque.
struct SpriteLine {
  std::array<uint8_t, kWidth> entry;
  std::array<bool, kWidth> behind;
  std::array<bool, kWidth> spriteZero;
};

void DrawSpriteLine(const SpriteMemory& sprites, const LineSprites& found, int line,
                    const LineRegisters& registers, SpriteLine& out) {
  const int32_t mask = registers.mask;
  out.entry.fill(0);
  out.behind.fill(false);
  out.spriteZero.fill(false);
  if ((mask & kShowSprites) == 0) return;
  const int left = (mask & kShowSpritesLeft) != 0 ? 0 : 8;
  // The lower-numbered sprite is in front: a pixel once taken stays.
  for (int k = 0; k < found.count; ++k) {
    const int s = found.index[k];
    const std::array<uint8_t, 8> values = SpriteRow(sprites, s, line, registers);
    const uint8_t attributes = sprites[4 * s + 2];
    const int x0 = sprites[4 * s + 3];
    for (int i = 0; i < 8; ++i) {
      const int x = x0 + i;
      if (x >= kWidth || x < left || values[i] == 0) continue;
      if (s == 0) out.spriteZero[x] = true;
      if (out.entry[x] != 0) continue;
      out.entry[x] = static_cast<uint8_t>(16 + (attributes & 3) * 4 + values[i]);
      out.behind[x] = (attributes & 0x20) != 0;
    }
  }
}

// Sprite 0's first opaque pixel over an opaque background pixel, with
// both layers on and not in column 255; -1 if none on this line.
int SpriteZeroHitX(const std::array<uint8_t, kWidth>& background, const SpriteLine& sprites,
                   int32_t mask) {
  if ((mask & kShowBackground) == 0 || (mask & kShowSprites) == 0) return -1;
  for (int x = 0; x < kWidth - 1; ++x) {
    if (sprites.spriteZero[x] && background[x] != 0) return x;
  }
  return -1;
}

int32_t PixelCycle(int line, int x) { return LineStartCycle(line) + (x + 1) / 3; }

// Finds where this frame's flags are set, from the list so far and the
// registers as they now stand for the lines below.
void FindFlagCycles() {
  PictureFrameState& frame = pictureFrame;
  const bool wantHit = (ppu.status & kSpriteZeroFlag) == 0;
  const bool wantOverflow = (ppu.status & kSpriteOverflowFlag) == 0;
  frame.spriteZeroCycle = kNoPictureFlag;
  frame.overflowCycle = kNoPictureFlag;
  if (!wantHit && !wantOverflow) return;
  const SpriteMemory sprites = ReadSpriteMemory();
  FrameWalk walk;
  TileRow tiles;
  std::array<uint8_t, kWidth> background{};
  SpriteLine spriteLine{};
  bool hitFound = !wantHit;
  bool overflowFound = !wantOverflow;
  for (int line = 0; line < kHeight; ++line) {
    if (line > 0) walk.NextLine();
    const LineRegisters& registers = walk.registers();
    // Neither flag comes on a line with the picture off.
    if (!Rendering(registers.mask)) continue;
    const LineSprites found = FindLineSprites(sprites, line, registers.control);
    if (!overflowFound && found.overflow) {
      overflowFound = true;
      frame.overflowCycle = LineStartCycle(line);
    }
    if (!hitFound && found.count > 0 && found.index[0] == 0) {
      DrawBackgroundLine(tiles, walk, background);
      DrawSpriteLine(sprites, found, line, registers, spriteLine);
      const int x = SpriteZeroHitX(background, spriteLine, registers.mask);
      if (x >= 0) {
        hitFound = true;
        frame.spriteZeroCycle = PixelCycle(line, x);
      }
    }
    if (hitFound && overflowFound) break;
  }
}

// The registers as they stand now, as the fields of one change or of the
// frame's start.
void TakeRegisters(int16_t& control, int16_t& mask, int16_t& t, int16_t& fineX, int16_t& mirroring,
                   int32_t* patternOffsets) {
  control = static_cast<int16_t>(ppu.control);
  mask = static_cast<int16_t>(ppu.mask);
  t = ppu.t;
  fineX = ppu.fineX;
  mirroring = board.mirroring;
  std::copy(std::begin(board.patternOffset), std::end(board.patternOffset), patternOffsets);
}

}  // namespace

int32_t LineStartCycle(int line) { return ((line + 1) * kDotsPerLine + 1) / 3; }

int LineOfCycle(int32_t cycle) {
  int line = static_cast<int>(3 * cycle / kDotsPerLine) - 1;
  while (LineStartCycle(line + 1) <= cycle) ++line;
  while (line > -1 && LineStartCycle(line) > cycle) --line;
  return line;
}

void BeginPictureFrame() {
  PictureFrameState& frame = pictureFrame;
  TakeRegisters(frame.startControl, frame.startMask, frame.startT, frame.startFineX,
                frame.startMirroring, frame.startPatternOffsets);
  frame.startV = ppu.v;
  frame.changeCount = 0;
  ppu.status &= ~(kSpriteZeroFlag | kSpriteOverflowFlag);
  FindFlagCycles();
}

void UpdatePictureFlags() {
  PictureFrameState& frame = pictureFrame;
  if (machineClock.cycles >= frame.spriteZeroCycle) {
    ppu.status |= kSpriteZeroFlag;
    frame.spriteZeroCycle = kNoPictureFlag;
  }
  if (machineClock.cycles >= frame.overflowCycle) {
    ppu.status |= kSpriteOverflowFlag;
    frame.overflowCycle = kNoPictureFlag;
  }
}

int32_t NextPictureFlagCycle() {
  return std::min(pictureFrame.spriteZeroCycle, pictureFrame.overflowCycle);
}

void RecordPictureChange(bool setsV) {
  if (ppu.inVblank != 0) return;
  PictureFrameState& frame = pictureFrame;
  const int k = std::min<int>(frame.changeCount, kMaxPictureChanges - 1);
  frame.changeCount = static_cast<int16_t>(k + 1);
  frame.changeLine[k] = static_cast<int16_t>(LineOfCycle(machineClock.cycles));
  TakeRegisters(frame.changeControl[k], frame.changeMask[k], frame.changeT[k], frame.changeFineX[k],
                frame.changeMirroring[k], &frame.changePatternOffsets[k * kBoardSlotCount]);
  frame.changeSetsV[k] = setsV;
  frame.changeV[k] = ppu.v;
  // A flag still to come may come elsewhere now.
  FindFlagCycles();
}

void RecordBoardPictureChange() {
  if (truePicture) RecordPictureChange(false);
}

int32_t FoldPictureAddress(int32_t address) {
  if (address >= 0x3000 && address <= 0x3EFF) return address - 0x1000;
  if (address >= 0x3F00) {
    address = 0x3F00 | (address & 0x1F);
    if ((address & 0x13) == 0x10) address &= ~0x10;  // $3F10, $3F14, $3F18, $3F1C
  }
  return address;
}

void BuildTruePicture(TruePicture& picture) {
  ReadStore(StoreFile::PictureMemory, 0x3F00, picture.palette);
  const SpriteMemory sprites = ReadSpriteMemory();
  FrameWalk walk;
  TileRow tiles;
  std::array<uint8_t, kWidth> background{};
  SpriteLine spriteLine{};
  for (int line = 0; line < kHeight; ++line) {
    if (line > 0) walk.NextLine();
    const LineRegisters& registers = walk.registers();
    DrawBackgroundLine(tiles, walk, background);
    const LineSprites found = FindLineSprites(sprites, line, registers.control);
    DrawSpriteLine(sprites, found, line, registers, spriteLine);
    std::array<uint8_t, kWidth>& out = picture.entries[line];
    for (int x = 0; x < kWidth; ++x) {
      const bool spriteShows =
          spriteLine.entry[x] != 0 && (!spriteLine.behind[x] || background[x] == 0);
      out[x] = spriteShows ? spriteLine.entry[x] : background[x];
    }
  }
}

void ResetTruePicture() {
  truePicture = false;
  pictureFrame = {};
}

}  // namespace quazmir
