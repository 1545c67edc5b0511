// The 16-byte iNES header of a cartridge image, as a record: the sizes, the
// board's number, its wiring of the name tables and what else it carries.
#pragma once

#include <cstdint>
#include <span>

namespace quazmir {

constexpr int32_t kCartridgeHeaderSize = 16;
constexpr int32_t kProgramBankSize = 16384;   // the header counts program ROM in these
constexpr int32_t kCharacterBankSize = 8192;  // and character ROM in these
constexpr int32_t kTrainerSize = 512;         // before the program ROM when flagged

// Name-table arrangements; the first three are the header's, the two
// one-screen forms are selected by boards at run time.
constexpr int16_t kMirrorHorizontal = 0;   // $2400 repeats $2000, $2C00 repeats $2800
constexpr int16_t kMirrorVertical = 1;     // $2800 repeats $2000, $2C00 repeats $2400
constexpr int16_t kMirrorFourScreen = 2;   // four tables of their own
constexpr int16_t kMirrorSingleLower = 3;  // all four are the table at $2000
constexpr int16_t kMirrorSingleUpper = 4;  // all four are the table at $2400

struct CartridgeHeader {
  uint8_t programBankByte;    // byte 4 as written: 16 KB banks of program ROM
  uint8_t characterBankByte;  // byte 5 as written: 8 KB banks of character ROM
  int32_t programRomSize;     // in bytes, NES 2.0's extension counted
  int32_t characterRomSize;   // in bytes; 0 means the board has character RAM
  int16_t mapper;             // the board's number
  int16_t submapper;          // NES 2.0 only, else 0
  int16_t mirroring;          // kMirrorHorizontal, kMirrorVertical or kMirrorFourScreen
  bool battery;               // the work RAM keeps its contents
  bool trainer;               // 512 bytes before the program ROM
  bool nes2;                  // the header is in the NES 2.0 form
  int32_t workRamSize;        // NES 2.0: volatile work RAM in bytes (else 0, not stated)
  int32_t batteryRamSize;     // NES 2.0: battery-backed work RAM in bytes
  int32_t characterRamSize;   // NES 2.0: volatile character RAM in bytes
};

// The record of a header whose first four bytes have been checked.
CartridgeHeader ParseCartridgeHeader(std::span<const uint8_t, kCartridgeHeaderSize> bytes);

}  // namespace quazmir
