// Mapper 0: program ROM at $8000-$FFFF, one bank of 16 KB wired into both
// halves, 8 KB of character memory, no registers, the header's arrangement.
// $6000-$7FFF answers only when the header gives the cartridge work RAM.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

constexpr int32_t kFixedWindow = 0x8000;  // the 32 KB of program ROM at $8000

// The cartridge ROM never changes.
void FixedProcessorWrite(int32_t, uint8_t, bool) {}

// $8000-$FFFF and the pattern tables stay in the slots of the start state.
void FixedPlaceSlots() { PointWorkRam(true); }

// The file holds $8000-$FFFF as the processor sees it: a 16 KB program ROM
// goes into its upper half and again into its lower one, in that order.
void FixedPlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  if (board.programRomSize == kProgramBankSize) {
    WriteStoreAt({StoreFile::ProgramRom, kProgramBankSize + romOffset}, bytes);
  }
  if (romOffset + static_cast<int32_t>(bytes.size()) <= kFixedWindow)
    WriteStoreAt({StoreFile::ProgramRom, romOffset}, bytes);
}

void FixedPlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  WriteStoreAt({StoreFile::PictureMemory, romOffset}, bytes);
}

}  // namespace

const BoardWiring kFixedWiring = {
    FixedProcessorWrite,
    FixedPlaceProgramRom,
    FixedPlaceCharacterRom,
    NoPowerOnState,
    FixedPlaceSlots,
    false,
    false,
    {},  // no registers
};

}  // namespace quazmir
