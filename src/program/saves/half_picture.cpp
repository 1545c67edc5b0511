// The picture a save keeps beside the machine.
#include <cstddef>

#include "platform/vga/display.h"
#include "program/saves/saves_parts.h"

namespace quazmir {

ShownPicture HalfPicture(const ShownPicture& full) {
  ShownPicture half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.rgb.reserve(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 3);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const size_t at = (static_cast<size_t>(2 * y) * static_cast<size_t>(full.width) +
                         static_cast<size_t>(2 * x)) *
                        3;
      half.rgb.insert(half.rgb.end(), full.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                      full.rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
  }
  return half;
}

}  // namespace quazmir
