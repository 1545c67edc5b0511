// What the picture tests share: the store files open and empty, the bit
// masks filled, and ways to look at the console pages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/store/memory_store.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

class VideoTest : public QuazmirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Poke(StoreFile file, int32_t address, std::initializer_list<uint8_t> bytes);
  static void PokeRun(StoreFile file, int32_t address, const std::vector<uint8_t>& bytes);
  // A tile's 16 pattern bytes: lo is bit plane 0 of rows 0-7, hi bit plane 1.
  static void PokeTile(int32_t table, int tile, uint8_t lo, uint8_t hi);
  static void PokeSprite(int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x);

  // The index of console pixel (x, y) on the drawing page and on the page
  // the start address shows.
  static uint8_t DrawnPixel(int x, int y);
  static uint8_t ShownPixel(int x, int y);
  // Every byte of the four planes from a plane offset on.
  static std::vector<uint8_t> PlaneBytes(int fromOffset, int toOffset);
};

}  // namespace quazmir::test
