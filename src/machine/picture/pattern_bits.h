// A pattern byte's eight pixels at once: the designed picture turns a
// tile's row into eight bytes of one 64-bit number, the leftmost pixel in
// the lowest.
#pragma once

#include <array>
#include <cstdint>

namespace quazmir {

// A pattern byte's eight bits as eight bytes of 0 or 1, bit 7 (the leftmost
// pixel) in the lowest byte.
inline constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int i = 0; i < 8; ++i) table[byte] |= uint64_t{(byte >> (7 - i)) & 1u} << (8 * i);
  }
  return table;
}();
inline constexpr uint64_t kLowBitOfEachByte = 0x0101010101010101;

}  // namespace quazmir
