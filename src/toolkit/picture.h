#pragma once

#include <cstdint>
#include <string_view>

namespace quazmir {

// The modes of DrawPicture.
constexpr int16_t kActualSize = 1;  // at (x, y)
constexpr int16_t kDoubleSize = 2;  // at the top-left corner

// Draws a 16-colour BMP in one of the modes above (any other mode draws
// nothing) and loads palette entries 0 to lastEntry from it.
void DrawPicture(int16_t mode, std::string_view fileName, int16_t lastEntry, int16_t x, int16_t y);

}  // namespace quazmir
