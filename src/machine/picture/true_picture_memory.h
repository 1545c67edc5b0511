// What the walk of the console's own picture draws with, private to the
// picture's files: the registers at the walk's dot, and the picture
// memory as they map it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/board.h"
#include "machine/picture/true_picture.h"

namespace quazmir {

// The registers as they stand at the walk's dot.
struct WalkRegisters {
  int32_t control;
  int32_t mask;
  int32_t t;
  int32_t fineX;
  int32_t v;
  int16_t mirroring;
  std::array<int32_t, kBoardSlotCount> patternOffsets;
};

// The pattern slots and name tables, read a kilobyte at once the first
// time a walk needs them where the registers of the moment store them.
class PictureMemoryView {
 public:
  uint8_t Pattern(int32_t address, const WalkRegisters& registers);
  uint8_t Name(int32_t address, const WalkRegisters& registers);

 private:
  struct Kilobyte {
    int32_t stored = -1;
    std::array<uint8_t, kPatternSlotSize> bytes{};
  };
  static void Fill(Kilobyte& kilobyte, int32_t stored);
  std::array<Kilobyte, kBoardSlotCount> patterns_{};
  std::array<Kilobyte, 4> names_{};
  // Where the four name tables are stored under the mirroring last used;
  // the board's kind, the other input of the mapping, holds for a walk.
  int32_t mappedMirroring_ = 0x10000;  // no mirroring of int16_t: none mapped yet
  std::array<int32_t, 4> mappedNames_{};
};

}  // namespace quazmir
