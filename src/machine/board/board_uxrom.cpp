// Mapper 2 (UxROM): a 16 KB program bank at $8000, the last bank fixed at
// $C000, 8 KB of character RAM, the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 16384;
constexpr int kBank = 0;  // board.registers: the bank at $8000

CartridgeSpot UxromProcessorSpot(int32_t address) {
  if (address < kProgramRomBase) return WorkRamSpot(address, true);
  if (address >= kAddressEnd) return {{StoreFile::ProgramRom, 0}, 0};
  const int32_t last = board.programRomSize / kProgramBank - 1;
  return ProgramBankSpot(address, address >= 0xC000 ? last : board.registers[kBank], kProgramBank);
}

void UxromProcessorWrite(int32_t, uint8_t value) {
  LoadBankRegister(board.registers[kBank], value);
}

StoreSpot UxromPictureSpot(int32_t address) {
  return CharacterBankSpot(address, 0, kCharacterBankSize);
}

}  // namespace

const BoardWiring kUxromWiring = {
    UxromProcessorSpot,
    UxromProcessorWrite,
    UxromPictureSpot,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    false,
    false,
};

}  // namespace quazmir
