// The file handles, and which of the program's files each is opened on:
// all of them here, so that no two files can be given the same one.
#pragma once

#include <cstdint>

namespace quazmir {

constexpr int16_t kHandleCount = 16;  // handles 1 to 15

constexpr int16_t kDataFileHandle = 1;  // C:\QUAZMIR.DAT, during the set-up
constexpr int16_t kFont0Handle = 2;     // the two font files, during the set-up
constexpr int16_t kFont1Handle = 3;
constexpr int16_t kCartridgeHandle = 5;  // the cartridge, while it is loaded
// The four store files, for as long as a cartridge runs.
constexpr int16_t kProgramRomHandle = 11;
constexpr int16_t kPictureMemoryHandle = 12;
constexpr int16_t kWorkRamHandle = 13;
constexpr int16_t kSpriteMemoryHandle = 14;
// The cartridge's battery file, while a cartridge with one runs.
constexpr int16_t kBatteryRamHandle = 15;
// A companion picture takes the lowest handle free while it is drawn.

}  // namespace quazmir
