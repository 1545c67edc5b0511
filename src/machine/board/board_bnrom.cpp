// Mapper 34 (BNROM): a 32 KB program bank and 8 KB of character RAM. The
// other board under the number, with registers at $7FFD-$7FFF, is not built.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 32768;
constexpr int kBank = 0;  // board.registers: the program bank

CartridgeSpot BnromProcessorSpot(int32_t address) {
  if (address < kProgramRomBase) return WorkRamSpot(address, true);
  if (address >= kAddressEnd) return {{StoreFile::ProgramRom, 0}, 0};
  return ProgramBankSpot(address, board.registers[kBank], kProgramBank);
}

void BnromProcessorWrite(int32_t, uint8_t value) {
  LoadBankRegister(board.registers[kBank], value);
}

StoreSpot BnromPictureSpot(int32_t address) {
  return CharacterBankSpot(address, 0, kCharacterBankSize);
}

}  // namespace

const BoardWiring kBnromWiring = {
    BnromProcessorSpot,
    BnromProcessorWrite,
    BnromPictureSpot,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    false,
    false,
};

}  // namespace quazmir
