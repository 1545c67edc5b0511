#pragma once

#include <cstdint>

namespace quazmir {

constexpr int16_t kDataFileHandle = 1;
constexpr int16_t kFont0Handle = 2;
constexpr int16_t kFont1Handle = 3;

// Reads or creates C:\QUAZMIR.DAT, makes the installation directory current
// and loads both fonts, asking for the directory when needed.
void SetUpInstallation();

}  // namespace quazmir
