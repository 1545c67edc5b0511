// Mapper 3 (CNROM): 16 KB or 32 KB of fixed program ROM (16 KB repeats at
// $C000) and a switched 8 KB character bank; the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 16384;
constexpr int kBank = 0;  // board.registers: the character bank

CartridgeSpot CnromProcessorSpot(int32_t address) {
  if (address < kProgramRomBase) return WorkRamSpot(address, true);
  if (address >= kAddressEnd) return {{StoreFile::ProgramRom, 0}, 0};
  return ProgramBankSpot(address, (address - kProgramRomBase) / kProgramBank, kProgramBank);
}

void CnromProcessorWrite(int32_t, uint8_t value) {
  LoadBankRegister(board.registers[kBank], value);
}

StoreSpot CnromPictureSpot(int32_t address) {
  return CharacterBankSpot(address, board.registers[kBank], kCharacterBankSize);
}

}  // namespace

const BoardWiring kCnromWiring = {
    CnromProcessorSpot,
    CnromProcessorWrite,
    CnromPictureSpot,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    true,
    false,
};

}  // namespace quazmir
