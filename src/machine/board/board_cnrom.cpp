// Mapper 3 (CNROM): 16 KB or 32 KB of fixed program ROM (16 KB repeats at
// $C000) and a switched 8 KB character bank; the header's arrangement.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 16384;
constexpr int kBank = 0;  // board.registers: the character bank

void CnromProcessorWrite(int32_t, uint8_t value, bool) {
  LoadBankRegister(board.registers[kBank], value);
}

void CnromPlaceSlots() {
  PointWorkRam(true);
  PointProgramBank(0x8000, 0, kProgramBank);
  PointProgramBank(0xC000, 1, kProgramBank);
  PointCharacterBank(0x0000, board.registers[kBank], kCharacterBankSize);
}

}  // namespace

const BoardWiring kCnromWiring = {
    CnromProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    NoPowerOnState,
    CnromPlaceSlots,
    true,
    false,
    {0xFF},  // the byte written last
};

}  // namespace quazmir
