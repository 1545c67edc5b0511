#pragma once

#include <cstdint>

namespace quazmir {

constexpr int16_t kErrorPictureMissing = 254;  // a companion picture is missing or empty
constexpr int16_t kErrorFontMissing = 255;     // a font file is missing or empty

// The one error recovery: ends the program with a message, asks for the
// installation directory again, or returns so the program goes on with the
// step after the failed one.
void RecoverFromError(int16_t code);

}  // namespace quazmir
