// The picture memory as the walk of the console's own picture reads it.
#include "machine/picture/true_picture_memory.h"

#include "machine/store/memory_store.h"

namespace quazmir {

// The slot's mapped offset serves as the cache key, so a bank change in mid-frame reloads that
// slot at its next read. The mask works as a wrap only while the slot count is a power of two.
uint8_t PictureMemoryView::Pattern(int32_t address, const WalkRegisters& registers) {
  const int slot = (address / kPatternSlotSize) & (kBoardSlotCount - 1);
  const int32_t stored = registers.patternOffsets[static_cast<size_t>(slot)];
  Kilobyte& kilobyte = patterns_[static_cast<size_t>(slot)];
  if (kilobyte.stored != stored) Fill(kilobyte, stored);
  return kilobyte.bytes[static_cast<size_t>(address % kPatternSlotSize)];
}

// Address 0x2C05 gives table 3, byte 5.
uint8_t PictureMemoryView::Name(int32_t address, const WalkRegisters& registers) {
  const int table = (address >> 10) & 3;
  if (registers.mirroring != mappedMirroring_) {
    mappedMirroring_ = registers.mirroring;
    // All four are remapped together, since one remembered mirroring vouches for every entry.
    for (int t = 0; t < 4; ++t) {
      mappedNames_[static_cast<size_t>(t)] = MapNameTable(0x2000 | (t << 10), registers.mirroring);
    }
  }
  const int32_t stored = mappedNames_[static_cast<size_t>(table)];
  Kilobyte& kilobyte = names_[static_cast<size_t>(table)];
  if (kilobyte.stored != stored) Fill(kilobyte, stored);
  return kilobyte.bytes[static_cast<size_t>(address & 0x03FF)];
}

// Bytes are reread only when the offset differs, so a store write under an unchanged offset would
// go unseen.
void PictureMemoryView::Fill(Kilobyte& kilobyte, int32_t stored) {
  kilobyte.stored = stored;
  ReadStore(StoreFile::PictureMemory, stored, kilobyte.bytes);
}

}  // namespace quazmir
