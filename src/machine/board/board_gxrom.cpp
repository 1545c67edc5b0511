// Mapper 66 (GxROM): a 32 KB program bank (bits 4-5) and an 8 KB character
// bank (bits 0-1); the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 32768;
constexpr int kBank = 0;  // board.registers: the value written last

CartridgeSpot GxromProcessorSpot(int32_t address) {
  if (address < kProgramRomBase) return WorkRamSpot(address, true);
  if (address >= kAddressEnd) return {{StoreFile::ProgramRom, 0}, 0};
  return ProgramBankSpot(address, (board.registers[kBank] >> 4) & 0x03, kProgramBank);
}

void GxromProcessorWrite(int32_t, uint8_t value) {
  LoadBankRegister(board.registers[kBank], value);
}

StoreSpot GxromPictureSpot(int32_t address) {
  return CharacterBankSpot(address, board.registers[kBank] & 0x03, kCharacterBankSize);
}

}  // namespace

const BoardWiring kGxromWiring = {
    GxromProcessorSpot,
    GxromProcessorWrite,
    GxromPictureSpot,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    true,
    false,
};

}  // namespace quazmir
