// The SHA-256 digest of some bytes, the standard algorithm (FIPS 180-4),
// for telling cartridges apart.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quazmir {

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace quazmir
