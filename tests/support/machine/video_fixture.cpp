/*
 * Opens the store files after the base SetUp has made drive C and closes them before the base
 * TearDown deletes it. The poke helpers all end in PokeRun; the pixel readers fetch single plane
 * bytes.
 */
#include "support/machine/video_fixture.h"

#include "machine/picture/console_screen.h"
#include "platform/vga/display.h"

namespace quazmir::test {

void VideoTest::SetUp() {
  QuazmirTest::SetUp();
  OpenStoreFiles();
}

void VideoTest::TearDown() {
  CloseStoreFiles();
  QuazmirTest::TearDown();
}

void VideoTest::Poke(StoreFile file, int32_t address, std::initializer_list<uint8_t> bytes) {
  PokeRun(file, address, std::vector<uint8_t>(bytes));
}

void VideoTest::PokeRun(StoreFile file, int32_t address, const std::vector<uint8_t>& bytes) {
  WriteStore(file, address, std::span<const uint8_t>(bytes));
}

void VideoTest::PokeTile(int32_t table, int tile, uint8_t lo, uint8_t hi) {
  std::vector<uint8_t> bytes(16);
  for (int r = 0; r < 8; ++r) {
    bytes[r] = lo;
    bytes[8 + r] = hi;
  }
  PokeRun(StoreFile::PictureMemory, table + 16 * tile, bytes);
}

void VideoTest::PokeSprite(int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
  Poke(StoreFile::SpriteMemory, 4 * index, {y, tile, attributes, x});
}

uint8_t VideoTest::DrawnPixel(int x, int y) {
  // A segment step is 16 bytes, and four neighbouring pixels share one offset: on page 0, (5, 2)
  // is plane 1, offset 161.
  return PlaneByte(x % 4, (drawingPage - kPage0Segment) * 16 + 80 * y + x / 4);
}

uint8_t VideoTest::ShownPixel(int x, int y) {
  // Register 0x0C is only the high byte of the start address, so this holds for pages starting on
  // a multiple of 256.
  int start = CrtcRegister(0x0C) * 256;
  return PlaneByte(x % 4, start + 80 * y + x / 4);
}

std::vector<uint8_t> VideoTest::PlaneBytes(int fromOffset, int toOffset) {
  std::vector<uint8_t> bytes;
  for (int plane = 0; plane < 4; ++plane) {
    for (int offset = fromOffset; offset < toOffset; ++offset)
      bytes.push_back(PlaneByte(plane, offset));
  }
  return bytes;
}

}  // namespace quazmir::test
