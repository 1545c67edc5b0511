// Mapper 2 (UxROM): a 16 KB program bank at $8000, the last bank fixed at
// $C000, 8 KB of character RAM, the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 16384;
constexpr int kBank = 0;  // board.registers: the bank at $8000

void UxromProcessorWrite(int32_t, uint8_t value, bool) {
  LoadBankRegister(board.registers[kBank], value);
}

void UxromPlaceSlots() {
  PointWorkRam(true);
  PointProgramBank(0x8000, board.registers[kBank], kProgramBank);
  PointProgramBank(0xC000, board.programRomSize / kProgramBank - 1, kProgramBank);
  PointCharacterBank(0x0000, 0, kCharacterBankSize);
}

}  // namespace

const BoardWiring kUxromWiring = {
    UxromProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    UxromPlaceSlots,
    false,
    false,
    {0xFF},  // the byte written last
};

}  // namespace quazmir
