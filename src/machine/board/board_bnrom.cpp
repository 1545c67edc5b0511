// Mapper 34 (BNROM): a 32 KB program bank and 8 KB of character RAM. The
// other board under the number, with registers at $7FFD-$7FFF, is not built.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 32768;
constexpr int kBank = 0;  // board.registers: the program bank

void BnromProcessorWrite(int32_t, uint8_t value, bool) {
  LoadBankRegister(board.registers[kBank], value);
}

void BnromPlaceSlots() {
  PointWorkRam(true);
  PointProgramBank(0x8000, board.registers[kBank], kProgramBank);
  PointCharacterBank(0x0000, 0, kCharacterBankSize);
}

}  // namespace

const BoardWiring kBnromWiring = {
    BnromProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    BnromPlaceSlots,
    false,
    false,
    {0xFF},  // the byte written last
};

}  // namespace quazmir
