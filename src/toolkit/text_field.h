#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quazmir {

// A one-line entry field of `capacity` cells at (x, y); returns the text
// typed when Enter is pressed.
std::string ReadTextField(int16_t x, int16_t y, int16_t capacity);
// The same, asking `stop` whenever it finds no key waiting: once it says
// so, the field ends with false, as it is. True with the text at Enter.
bool ReadTextFieldUntil(int16_t x, int16_t y, int16_t capacity, const std::function<bool()>& stop,
                        std::string& text);
// The same field with `text` in it as if it had been typed, key by key,
// without waiting for a key: a text longer than the field shows its last
// `capacity` characters, and characters the field would not take (outside
// codes 32 to 126) are left out of the picture.
void ShowTextField(int16_t x, int16_t y, int16_t capacity, const std::string& text);

}  // namespace quazmir
