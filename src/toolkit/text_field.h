#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// A one-line entry field of `capacity` cells at (x, y); returns the text
// typed when Enter is pressed.
std::string ReadTextField(int16_t x, int16_t y, int16_t capacity);

}  // namespace quazmir
