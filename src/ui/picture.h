#pragma once

#include <cstdint>
#include <string_view>

namespace quazmir {

// A companion picture is missing or empty.
constexpr int16_t kErrorPictureMissing = 254;

// Draws a 16-colour BMP: mode 1 actual size at (x, y), mode 2 double size at
// the top-left corner; loads palette entries 0 to lastEntry from it.
void DrawPicture(int16_t mode, std::string_view fileName, int16_t lastEntry, int16_t x, int16_t y);

}  // namespace quazmir
