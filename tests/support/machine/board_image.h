// A cartridge image of any built board put into the open store files as
// the loader puts it, for tests that run a cartridge without the program:
// the header's board selected, its program and character ROM placed, the
// picture memory and the work RAM zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/store/memory_store.h"

namespace quazmir::test {

inline void PlaceBoardImage(const std::vector<uint8_t>& image) {
  std::array<uint8_t, kCartridgeHeaderSize> bytes{};
  std::copy_n(image.begin(), kCartridgeHeaderSize, bytes.begin());
  const CartridgeHeader header = ParseCartridgeHeader(bytes);
  SelectBoard(header);
  constexpr size_t kPictureMemorySize = 0x4000;
  const std::vector<uint8_t> zeros(kPictureMemorySize, 0);
  WriteStoreAt({StoreFile::PictureMemory, 0}, zeros);
  WriteStoreAt({StoreFile::WorkRam, 0},
               std::span(zeros).first(kWorkRamStoreOffset + kWorkRamWindow));
  WriteStoreAt({StoreFile::SpriteMemory, 0}, std::span(zeros).first(0x100));
  const auto rom = std::span(image).subspan(kCartridgeHeaderSize);
  PlaceProgramRom(0, rom.first(static_cast<size_t>(header.programRomSize)));
  if (header.characterRomSize > 0) {
    PlaceCharacterRom(0, rom.subspan(static_cast<size_t>(header.programRomSize),
                                     static_cast<size_t>(header.characterRomSize)));
  }
}

}  // namespace quazmir::test
