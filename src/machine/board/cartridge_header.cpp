#include "machine/board/cartridge_header.h"

namespace quazmir {
namespace {

constexpr uint8_t kVerticalFlag = 0x01;
constexpr uint8_t kBatteryFlag = 0x02;
constexpr uint8_t kTrainerFlag = 0x04;
constexpr uint8_t kFourScreenFlag = 0x08;
constexpr uint8_t kFormatMask = 0x0C;  // byte 7 bits 2-3: $08 marks NES 2.0
constexpr uint8_t kNes2Format = 0x08;
constexpr uint8_t kExponentForm = 0x0F;  // a size nibble of $F: byte 4 or 5 is 2^E x (2M+1)

// A NES 2.0 size: the header's byte (the low eight bits of the count) with
// its high nibble from byte 9, or, when that nibble is $F, the byte read as
// an exponent (bits 2-7) and a multiplier (bits 0-1).
int32_t RomSize(uint8_t countByte, uint8_t highNibble, int32_t unit) {
  if (highNibble != kExponentForm) return ((highNibble << 8) | countByte) * unit;
  const int exponent = countByte >> 2;
  const int32_t multiplier = (countByte & 3) * 2 + 1;
  // Sizes past 1 GB cannot be in a file this program reads; they read as 0.
  if (exponent > 30) return 0;
  return static_cast<int32_t>((int64_t{1} << exponent) * multiplier);
}

// A work RAM size nibble: 64 << n bytes, 0 for none.
int32_t RamSize(int nibble) { return nibble == 0 ? 0 : 64 << nibble; }

}  // namespace

CartridgeHeader ParseCartridgeHeader(std::span<const uint8_t, kCartridgeHeaderSize> bytes) {
  CartridgeHeader header{};
  const uint8_t flags6 = bytes[6];
  const uint8_t flags7 = bytes[7];
  header.programBankByte = bytes[4];
  header.characterBankByte = bytes[5];
  header.battery = (flags6 & kBatteryFlag) != 0;
  header.trainer = (flags6 & kTrainerFlag) != 0;
  header.mirroring = (flags6 & kFourScreenFlag) != 0 ? kMirrorFourScreen
                                                     : static_cast<int16_t>(flags6 & kVerticalFlag);
  header.nes2 = (flags7 & kFormatMask) == kNes2Format;
  const int low = flags6 >> 4;
  if (header.nes2) {
    header.mapper = static_cast<int16_t>(((bytes[8] & 0x0F) << 8) | (flags7 & 0xF0) | low);
    header.submapper = static_cast<int16_t>(bytes[8] >> 4);
    header.programRomSize = RomSize(bytes[4], bytes[9] & 0x0F, kProgramBankSize);
    header.characterRomSize = RomSize(bytes[5], bytes[9] >> 4, kCharacterBankSize);
    header.workRamSize = RamSize(bytes[10] & 0x0F);
    header.batteryRamSize = RamSize(bytes[10] >> 4);
    header.characterRamSize = RamSize(bytes[11] & 0x0F);
    return header;
  }
  // An image whose bytes 12 to 15 are not zero is from before byte 7 had a
  // meaning (it may hold a name there), so only byte 6 counts then.
  const bool oldImage = bytes[12] != 0 || bytes[13] != 0 || bytes[14] != 0 || bytes[15] != 0;
  header.mapper = static_cast<int16_t>(oldImage ? low : (flags7 & 0xF0) | low);
  header.programRomSize = bytes[4] * kProgramBankSize;
  header.characterRomSize = bytes[5] * kCharacterBankSize;
  return header;
}

}  // namespace quazmir
