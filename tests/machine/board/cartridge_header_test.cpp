/*
 * Checks that the bytes of an iNES or NES 2.0 cartridge header become the right mapper, mirroring,
 * sizes and flags. Header builds the bytes, ParseCartridgeHeader reads them, and the tests compare
 * the fields of the result. The value $08 in byte 7 marks NES 2.0, and only then do bytes 8 to 11
 * count.
 */
#include "machine/board/cartridge_header.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quazmir {
namespace {

using HeaderBytes = std::array<uint8_t, kCartridgeHeaderSize>;

// Bytes not listed stay 0. Offsets are not checked and must lie below kCartridgeHeaderSize.
HeaderBytes Header(std::vector<std::pair<int, uint8_t>> bytes) {
  HeaderBytes header{'N', 'E', 'S', 0x1A};
  for (auto [offset, value] : bytes) header[offset] = value;
  return header;
}

// In the exponent form byte 4 is $4D: exponent 19 in the upper six bits, multiplier 1 * 2 + 1 = 3
// from the lower two, so 2^19 * 3 bytes. Byte 9 at $11 puts a 1 above each bank count: $102 = 258
// and $101 = 257.
struct HeaderCase {
  const char* name;
  HeaderBytes bytes;
  int16_t mapper;
  int16_t mirroring;
  int32_t programRomSize;
  int32_t characterRomSize;
  bool nes2;
};

// clang-format off
const HeaderCase kHeaderCases[] = {
    {"16 KB, horizontal",         Header({{4, 1}, {5, 1}}),                      0, 0, 16384, 8192, false},
    {"32 KB, vertical",           Header({{4, 2}, {5, 1}, {6, 0x01}}),           0, 1, 32768, 8192, false},
    {"four-screen over vertical", Header({{4, 2}, {6, 0x09}}),                   0, 2, 32768, 0, false},
    {"mapper from bytes 6 and 7", Header({{4, 8}, {6, 0x10}, {7, 0x40}}),       65, 0, 131072, 0, false},
    {"name in bytes 12-15",       Header({{4, 2}, {6, 0x20}, {7, 0x40}, {12, 'D'}}), 2, 0, 32768, 0, false},
    {"NES 2.0 mapper of 12 bits", Header({{4, 2}, {6, 0x10}, {7, 0x08}, {8, 0x31}}), 0x101, 0, 32768, 0, true},
    {"NES 2.0 sizes from byte 9", Header({{4, 0x02}, {5, 0x01}, {7, 0x08}, {9, 0x11}}), 0, 0, 258 * 16384, 257 * 8192, true},
    {"NES 2.0 exponent form",     Header({{4, 0x4D}, {7, 0x08}, {9, 0x0F}}),     0, 0, (1 << 19) * 3, 0, true},
    {"NES 2.0 keeps bytes 12-15", Header({{6, 0x10}, {7, 0x18}, {15, 0x01}}), 0x11, 0, 0, 0, true},
};
// clang-format on

TEST(CartridgeHeaderTest, SizesMapperAndMirroringFromTheBytes) {
  for (const HeaderCase& c : kHeaderCases) {
    const CartridgeHeader header = ParseCartridgeHeader(c.bytes);
    EXPECT_EQ(header.mapper, c.mapper) << c.name;
    EXPECT_EQ(header.mirroring, c.mirroring) << c.name;
    EXPECT_EQ(header.programRomSize, c.programRomSize) << c.name;
    EXPECT_EQ(header.characterRomSize, c.characterRomSize) << c.name;
    EXPECT_EQ(header.nes2, c.nes2) << c.name;
    // Byte 4 is kept raw, even where it is an exponent or only the low part of the count.
    EXPECT_EQ(header.programBankByte, c.bytes[4]) << c.name;
  }
}

TEST(CartridgeHeaderTest, FlagsAndWorkRamSizes) {
  const CartridgeHeader plain = ParseCartridgeHeader(Header({{6, 0x06}, {8, 0x77}, {10, 0x77}}));
  EXPECT_TRUE(plain.battery);
  EXPECT_TRUE(plain.trainer);
  EXPECT_EQ(plain.submapper, 0);
  EXPECT_EQ(plain.workRamSize, 0);  // only NES 2.0 states the sizes

  // Byte 10 holds two shift counts: $70 gives 7 for the battery RAM and 0 for the work RAM.
  const CartridgeHeader nes2 =
      ParseCartridgeHeader(Header({{6, 0x02}, {7, 0x08}, {8, 0x50}, {10, 0x70}, {11, 0x07}}));
  EXPECT_TRUE(nes2.battery);
  EXPECT_FALSE(nes2.trainer);
  EXPECT_EQ(nes2.submapper, 5);
  EXPECT_EQ(nes2.workRamSize, 0);
  EXPECT_EQ(nes2.batteryRamSize, 8192);  // 64 << 7
  EXPECT_EQ(nes2.characterRamSize, 8192);
}

}  // namespace
}  // namespace quazmir
