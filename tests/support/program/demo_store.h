// The demo cartridge put into the store files as the loader puts it, the
// console screen entered and the processor reset: a machine ready to run a
// frame at a time, for the tests of copies of the machine.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/picture/console_screen.h"
#include "machine/store/memory_store.h"
#include "program/run/run_loop.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

inline void PutDemoInStore() {
  const std::vector<uint8_t> image = ReadHostFile(RomPath("DEMO"));
  ASSERT_EQ(image.size(), 16u + 0x8000 + 0x2000);
  OpenStoreFiles();
  SelectBoard(ParseCartridgeHeader(std::span(image).first<kCartridgeHeaderSize>()));
  PlaceProgramRom(0, std::span(image).subspan(16, 0x8000));
  PlaceCharacterRom(0, std::span(image).subspan(16 + 0x8000, 0x2000));
  const std::vector<uint8_t> zeros(0x2000, 0);
  WriteStore(StoreFile::PictureMemory, 0x2000, zeros);
  WriteStore(StoreFile::WorkRam, 0, std::span(zeros).first(0x800));
  WriteStore(StoreFile::SpriteMemory, 0, std::span(zeros).first(0x100));
  EnterConsoleScreen();
  ResetProcessor();
}

}  // namespace quazmir::test
