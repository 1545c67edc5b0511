// The eight powers of two 1, 2, 4 ... 128: the bit masks of the joypad
// reports, of the debugger's flags and buttons, and the plane masks of the
// renderer and the text drawing. Built by the compiler, so no reset clears
// it and nobody has to fill it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quazmir {

inline constexpr std::array<int16_t, 8> BitMasks = [] {
  std::array<int16_t, 8> masks{};
  for (size_t k = 0; k < masks.size(); ++k) masks[k] = static_cast<int16_t>(1 << k);
  return masks;
}();

}  // namespace quazmir
