// Mapper 7 (AxROM): a 32 KB program bank (bits 0-3: the licensed boards of
// at most 256 KB latch three, and the fourth wraps away on them; larger
// images use it) and the one-screen page (bit 4); 8 KB of character RAM.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kProgramBank = 32768;
constexpr int kBank = 0;  // board.registers: the value written last

void AxromProcessorWrite(int32_t, uint8_t value, bool) {
  LoadBankRegister(board.registers[kBank], value);
  SelectMirroring((value & 0x10) != 0 ? kMirrorSingleUpper : kMirrorSingleLower);
}

void AxromPlaceSlots() {
  PointWorkRam(true);
  PointProgramBank(0x8000, board.registers[kBank] & 0x0F, kProgramBank);
  PointCharacterBank(0x0000, 0, kCharacterBankSize);
}

// The board has no arrangement of its own in the header: it starts on the
// lower page, as its register's power-on 0 selects.
void AxromPowerOn() { board.mirroring = kMirrorSingleLower; }

}  // namespace

const BoardWiring kAxromWiring = {
    AxromProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    AxromPowerOn,
    AxromPlaceSlots,
    false,
    false,
    {0xFF},  // the byte written last
};

}  // namespace quazmir
