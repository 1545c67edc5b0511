// The console's own picture, walked dot by dot over the frame's list of
// changes. The walk keeps the console's address register v as the
// drawing moves it: coarse X steps after every tile fetched (dots 8, 16,
// ..., 256 and 328, 336), fine Y at dot 256, the horizontal bits come from
// t at dot 257 and the vertical ones at dot 304 of the pre-render line,
// each only while the mask at that dot renders. A change takes effect for
// everything at a later dot than its own: a pixel, a tile fetch (dot
// 5 of its eight, the pattern's), a step or a copy.
#include "machine/picture/true_picture_walk.h"

#include <algorithm>
#include <array>

#include "machine/board/board.h"
#include "machine/picture/true_picture.h"
#include "machine/picture/true_picture_memory.h"
#include "machine/picture/true_picture_sprites.h"
#include "machine/store/memory_store.h"

namespace quazmir {
namespace {

constexpr int kWidth = kTruePictureWidth;
constexpr int kHeight = kTruePictureHeight;
constexpr int kTileSlots = 34;  // two fetched on the line above, 32 on the line

constexpr int kStepDot = 256;          // fine Y steps (after coarse X's last step)
constexpr int kCopyDot = 257;          // the horizontal bits from t; sprites for the next line
constexpr int kVerticalCopyDot = 304;  // the pre-render line's vertical bits from t
constexpr int kPrefetchDot = 325;      // the next line's first tile; the second 8 dots on

constexpr int32_t kGreyscale = 0x01;  // $2001 bits
constexpr int32_t kShowBackgroundLeft = 0x02;
constexpr int32_t kShowSpritesLeft = 0x04;
constexpr int32_t kShowBackground = 0x08;
constexpr int32_t kShowSprites = 0x10;
constexpr int32_t kBackgroundTable = 0x10;  // $2000 bit

constexpr int32_t kHorizontalBits = 0x041F;  // coarse X and the name table's bit 10
constexpr int32_t kVerticalBits = 0x7BE0;    // fine Y, coarse Y and bit 11
constexpr int32_t kFineYStep = 0x1000;
constexpr int32_t kCoarseY = 0x03E0;

constexpr int32_t kDotsPerKey = 1024;  // FrameWalk::DotKey
constexpr int32_t kNoChangeKey = 0x7FFFFFFF;

bool Rendering(int32_t mask) { return (mask & (kShowBackground | kShowSprites)) != 0; }

int32_t IncrementX(int32_t v) { return (v & 0x1F) == 0x1F ? (v & ~0x1F) ^ 0x0400 : v + 1; }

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

// One tile's row as fetched: the two pattern bytes and its group * 4.
struct FetchedTile {
  uint8_t low;
  uint8_t high;
  uint8_t group;
};

FetchedTile FetchTile(PictureMemoryView& memory, const WalkRegisters& registers) {
  const int32_t v = registers.v;
  const uint8_t name = memory.Name(0x2000 | (v & 0x0FFF), registers);
  const uint8_t attribute =
      memory.Name(0x23C0 | (v & 0x0C00) | ((v >> 4) & 0x38) | ((v >> 2) & 0x07), registers);
  const int shift = ((v >> 4) & 4) | (v & 2);
  const int32_t table = (registers.control & kBackgroundTable) != 0 ? 0x1000 : 0x0000;
  const int32_t row = table + 16 * name + ((v >> 12) & 7);
  return {memory.Pattern(row, registers), memory.Pattern(row + 8, registers),
          static_cast<uint8_t>(((attribute >> shift) & 3) * 4)};
}

// Walks the frame from its start. With a picture it draws every pixel;
// without one it only looks for the flags the search still wants.
class FrameWalk {
 public:
  FrameWalk(TruePicture* picture, PictureFlagSearch* search) : picture_(picture), search_(search) {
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
    nextKey_ = NextChangeKey();
    if (picture_ == nullptr) return;
    std::copy(std::begin(frame.startPalette), std::end(frame.startPalette), palette_.begin());
  }

  void Run() {
    ReadStore(StoreFile::SpriteMemory, 0, sprites_);
    line_ = -1;
    RunLineEnd(true);
    for (line_ = 0; line_ < kHeight && !Done(); ++line_) {
      AdvanceTo(1);
      const bool drawn = DrawsLine();
      if (LineHasChanges()) {
        for (int dot = 1; dot <= kStepDot; ++dot) DotOfLine(dot, drawn);
      } else if (drawn) {
        DrawSteadyLine();
      } else if (Rendering(registers_.mask)) {
        // 32 coarse steps go once round the row, into the other table.
        registers_.v ^= 0x0400;
      }
      RunLineEnd(line_ + 1 < kHeight);
    }
  }

 private:
  bool Done() const { return picture_ == nullptr && !search_->wantHit && !search_->wantOverflow; }

  bool DrawsLine() const { return picture_ != nullptr || (search_->wantHit && spriteZeroOnLine_); }

  bool LineHasChanges() const {
    const PictureFrameState& frame = pictureFrame;
    return next_ < frame.changeCount && frame.changeLine[next_] == line_ &&
           frame.changeDot[next_] < kStepDot;
  }

  // A line and dot as one number in their order. The dots the walk asks
  // for lie within 1 to 340, so a change's dot clamped to 0 to 1023 keeps
  // every comparison with them as it was.
  static int32_t DotKey(int line, int dot) {
    return line * kDotsPerKey + std::clamp(dot, 0, kDotsPerKey - 1);
  }

  // The key of the next change to apply, or none.
  int32_t NextChangeKey() const {
    const PictureFrameState& frame = pictureFrame;
    if (next_ >= frame.changeCount) return kNoChangeKey;
    return DotKey(frame.changeLine[next_], frame.changeDot[next_]);
  }

  // Applies every change of the frame made before the walk's line and dot.
  // Called at every dot, so the test for none due is the whole of it
  // nearly always.
  void AdvanceTo(int dot) {
    const int32_t due = line_ * kDotsPerKey + dot;
    if (nextKey_ < due) [[unlikely]]
      ApplyBefore(due);
  }

  void ApplyBefore(int32_t due) {
    while (nextKey_ < due) {
      Apply(next_++);
      nextKey_ = NextChangeKey();
    }
  }

  void Apply(int k) {
    const PictureFrameState& frame = pictureFrame;
    registers_.control = frame.changeControl[k];
    registers_.mask = frame.changeMask[k];
    registers_.t = frame.changeT[k];
    registers_.fineX = frame.changeFineX[k];
    registers_.mirroring = frame.changeMirroring[k];
    std::copy_n(&frame.changePatternOffsets[k * kBoardSlotCount], kBoardSlotCount,
                registers_.patternOffsets.begin());
    const auto kind = static_cast<PictureChangeKind>(frame.changeKind[k]);
    if (kind == PictureChangeKind::SetsV) {
      registers_.v = frame.changeV[k];
    } else if (kind == PictureChangeKind::StepsV) {
      // While rendering, a $2007 access steps v as the drawing does, both
      // coarse X and fine Y; otherwise v is the $2007 address it left.
      registers_.v =
          Rendering(registers_.mask) ? IncrementY(IncrementX(registers_.v)) : frame.changeV[k];
    }
    if (frame.changePalette[k] != kNoPaletteWrite) {
      palette_[static_cast<size_t>(frame.changePalette[k] >> 8)] =
          static_cast<uint8_t>(frame.changePalette[k] & 0xFF);
    }
  }

  // One dot of a visible line: its pixel, then its tile fetch or step.
  void DotOfLine(int dot, bool drawn) {
    AdvanceTo(dot);
    if (drawn) Pixel(dot - 1);
    const bool rendering = Rendering(registers_.mask);
    if ((dot & 7) == 5) {
      const auto slot = static_cast<size_t>(2 + (dot - 5) / 8);
      tiles_[slot] = rendering && drawn ? FetchTile(memory_, registers_) : FetchedTile{};
    } else if ((dot & 7) == 0 && rendering) {
      registers_.v = IncrementX(registers_.v);
    }
  }

  // A line with no change before dot 256: its registers stand still but
  // for v's coarse steps, so its 32 tiles can be fetched first and its
  // pixels drawn after (each pixel's tile is fetched before its dot, and
  // none is fetched again on the line), as the dots one by one would.
  void DrawSteadyLine() {
    const bool rendering = Rendering(registers_.mask);
    for (size_t slot = 2; slot < kTileSlots; ++slot) {
      tiles_[slot] = rendering ? FetchTile(memory_, registers_) : FetchedTile{};
      if (rendering) registers_.v = IncrementX(registers_.v);
    }
    if (picture_ == nullptr) {
      for (int x = 0; x < kWidth; ++x) Pixel(x);
    } else if (rendering) {
      DrawSteadyPixels();
    } else {
      const uint8_t entry = UnrenderedEntry();
      picture_->entries[static_cast<size_t>(line_)].fill(entry);
      picture_->colours[static_cast<size_t>(line_)].fill(ColourOf(entry));
    }
  }

  // Pixel's work for a whole rendered line whose mask, fine X and palette
  // stand still: the background's row is laid out once, then each pixel
  // takes it or the sprite in front of it.
  void DrawSteadyPixels() {
    const int32_t mask = registers_.mask;
    std::array<uint8_t, 8 * kTileSlots> background{};
    if ((mask & kShowBackground) != 0) {
      for (size_t slot = 0; slot < kTileSlots; ++slot) {
        const FetchedTile& tile = tiles_[slot];
        for (int i = 0; i < 8; ++i) {
          const int bit = 7 - i;
          const int value = ((tile.low >> bit) & 1) | (((tile.high >> bit) & 1) << 1);
          background[8 * slot + static_cast<size_t>(i)] =
              value != 0 ? static_cast<uint8_t>(tile.group + value) : 0;
        }
      }
    }
    const bool sprites = (mask & kShowSprites) != 0;
    std::array<uint16_t, kPaletteEntries> shown{};
    for (size_t e = 0; e < shown.size(); ++e) shown[e] = ColourOf(static_cast<uint8_t>(e));
    auto& entries = picture_->entries[static_cast<size_t>(line_)];
    auto& colours = picture_->colours[static_cast<size_t>(line_)];
    for (int x = 0; x < kWidth; ++x) {
      const auto at = static_cast<size_t>(x);
      const bool left = x < 8;
      uint8_t entry = 0;
      if (!left || (mask & kShowBackgroundLeft) != 0) {
        entry = background[static_cast<size_t>(x + registers_.fineX)];
      }
      if (sprites && (!left || (mask & kShowSpritesLeft) != 0) && spriteLine_.entry[at] != 0 &&
          (!spriteLine_.behind[at] || entry == 0)) {
        entry = spriteLine_.entry[at];
      }
      entries[at] = entry;
      colours[at] = shown[entry];
    }
  }

  // The end of a line from dot 256: fine Y's step, the copies, the search
  // for the next line's sprites and the fetch of its first two tiles.
  void RunLineEnd(bool nextDrawn) {
    AdvanceTo(kStepDot);
    if (Rendering(registers_.mask)) registers_.v = IncrementY(registers_.v);
    AdvanceTo(kCopyDot);
    if (Rendering(registers_.mask)) {
      registers_.v = (registers_.v & ~kHorizontalBits) | (registers_.t & kHorizontalBits);
    }
    FindNextLineSprites();
    if (line_ == -1) {
      AdvanceTo(kVerticalCopyDot);
      if (Rendering(registers_.mask)) {
        registers_.v = (registers_.v & ~kVerticalBits) | (registers_.t & kVerticalBits);
      }
    }
    nextDrawn = nextDrawn && DrawsLine();
    for (int slot = 0; slot < 2; ++slot) {
      AdvanceTo(kPrefetchDot + 8 * slot);
      const bool rendering = Rendering(registers_.mask);
      tiles_[static_cast<size_t>(slot)] =
          rendering && nextDrawn ? FetchTile(memory_, registers_) : FetchedTile{};
      AdvanceTo(kPrefetchDot + 8 * slot + 3);
      if (Rendering(registers_.mask)) registers_.v = IncrementX(registers_.v);
    }
  }

  // The sprites of the line below, searched for while this line renders
  // (none on the first line: the pre-render line searches for none).
  void FindNextLineSprites() {
    const int next = line_ + 1;
    spriteZeroOnLine_ = false;
    spriteLine_.entry.fill(0);
    spriteLine_.spriteZero.fill(false);
    if (line_ < 0 || !Rendering(registers_.mask)) return;
    const LineSprites found = FindLineSprites(sprites_, next, registers_.control);
    if (search_ != nullptr && search_->wantOverflow && found.ninth >= 0) {
      search_->wantOverflow = false;
      search_->overflowCycle = CycleOfDot(line_, OverflowDot(found.ninth));
    }
    spriteZeroOnLine_ = found.count > 0 && found.index[0] == 0;
    if (next >= kHeight || (picture_ == nullptr && !(search_->wantHit && spriteZeroOnLine_)))
      return;
    DrawSpriteLine(memory_, sprites_, found, next, registers_, spriteLine_);
  }

  // Pixel x, at dot x + 1, as the registers and the palette stand there.
  void Pixel(int x) {
    const int32_t mask = registers_.mask;
    const auto at = static_cast<size_t>(x);
    uint8_t entry = 0;
    if (!Rendering(mask)) {
      entry = UnrenderedEntry();
    } else {
      const bool left = x < 8;
      uint8_t background = 0;
      if ((mask & kShowBackground) != 0 && (!left || (mask & kShowBackgroundLeft) != 0)) {
        const int position = x + registers_.fineX;
        const FetchedTile& tile = tiles_[static_cast<size_t>(position >> 3)];
        const int bit = 7 - (position & 7);
        const int value = ((tile.low >> bit) & 1) | (((tile.high >> bit) & 1) << 1);
        if (value != 0) background = static_cast<uint8_t>(tile.group + value);
      }
      entry = background;
      if ((mask & kShowSprites) != 0 && (!left || (mask & kShowSpritesLeft) != 0) &&
          spriteLine_.entry[at] != 0) {
        if (spriteLine_.spriteZero[at] && background != 0 && x != kWidth - 1) Hit(x);
        if (!spriteLine_.behind[at] || background == 0) entry = spriteLine_.entry[at];
      }
    }
    if (picture_ == nullptr) return;
    picture_->entries[static_cast<size_t>(line_)][at] = entry;
    picture_->colours[static_cast<size_t>(line_)][at] = ColourOf(entry);
  }

  // The picture off shows the backdrop, or the entry v points to.
  uint8_t UnrenderedEntry() const {
    if ((registers_.v & 0x3F00) != kPictureIsPalette) return 0;
    return static_cast<uint8_t>(FoldPictureAddress(registers_.v) & 0x1F);
  }

  // A palette entry's colour as the mask stands: greyscale and emphasis.
  uint16_t ColourOf(uint8_t entry) const {
    const int32_t mask = registers_.mask;
    const int32_t value = palette_[entry] & ((mask & kGreyscale) != 0 ? 0x30 : 0x3F);
    return static_cast<uint16_t>(value | (((mask >> 5) & 7) << 6));
  }

  void Hit(int x) {
    if (search_ == nullptr || !search_->wantHit) return;
    search_->wantHit = false;
    search_->hitCycle = CycleOfDot(line_, x + 1);
  }

  TruePicture* picture_;
  PictureFlagSearch* search_;
  WalkRegisters registers_{};
  std::array<uint8_t, kPaletteEntries> palette_{};
  SpriteMemory sprites_{};
  SpriteLine spriteLine_{};
  bool spriteZeroOnLine_ = false;
  std::array<FetchedTile, kTileSlots> tiles_{};
  PictureMemoryView memory_;
  int line_ = -1;
  int next_ = 0;
  int32_t nextKey_ = kNoChangeKey;
};

}  // namespace

void SearchPictureFlags(PictureFlagSearch& search) {
  search.hitCycle = kNoPictureFlag;
  search.overflowCycle = kNoPictureFlag;
  if (!search.wantHit && !search.wantOverflow) return;
  FrameWalk walk(nullptr, &search);
  walk.Run();
}

void BuildTruePicture(TruePicture& picture) {
  FrameWalk walk(&picture, nullptr);
  walk.Run();
}

}  // namespace quazmir
