// The number formats of the debugger screen.
#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// Two uppercase hex digits of the low eight bits (5 gives "05").
inline std::string HexByte(int32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// Four uppercase hex digits of the low sixteen bits.
inline std::string HexWord(int32_t value) { return HexByte(value >> 8) + HexByte(value); }

// Decimal with a blank in place of a plus sign (12 gives " 12").
inline std::string SignedDecimal(int32_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}

// The last three decimal digits, zero-filled, without sign (7 gives "007").
inline std::string ThreeDigitDecimal(int32_t value) {
  std::string digits = "00" + std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
  return digits.substr(digits.size() - 3);
}

}  // namespace quazmir
