// Mapper 66 (GxROM): a 32 KB program bank (bits 4-5) and an 8 KB character
// bank (bits 0-1); the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 32768;
constexpr int kBank = 0;  // board.registers: the value written last

void GxromProcessorWrite(int32_t, uint8_t value, bool) {
  LoadBankRegister(board.registers[kBank], value);
}

void GxromPlaceSlots() {
  PointWorkRam(true);
  PointProgramBank(0x8000, (board.registers[kBank] >> 4) & 0x03, kProgramBank);
  PointCharacterBank(0x0000, board.registers[kBank] & 0x03, kCharacterBankSize);
}

}  // namespace

const BoardWiring kGxromWiring = {
    GxromProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    GxromPlaceSlots,
    true,
    false,
    {0xFF},  // the byte written last
};

}  // namespace quazmir
