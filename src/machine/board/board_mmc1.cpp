// Mapper 1 (MMC1, the SxROM boards): five registers loaded one bit at a
// time through a serial port; 16 KB or 32 KB program banks, 4 KB or 8 KB
// character banks, the arrangement, and 8 KB of work RAM. A 512 KB program
// ROM takes its 256 KB half from bit 4 of character bank 0.
#include "machine/board/board_parts.h"

namespace quazmir {
namespace {

// board.registers, by index.
constexpr int kShift = 0;       // the bits shifted in so far, low bit first
constexpr int kShiftCount = 1;  // how many
constexpr int kControl = 2;     // arrangement, program mode, character mode
constexpr int kCharacter0 = 3;
constexpr int kCharacter1 = 4;
constexpr int kProgram = 5;  // bank (bits 0-3), work RAM off (bit 4)

constexpr int32_t kProgramBank = 16384;
constexpr int32_t kCharacterBank = 4096;
constexpr int32_t kHalfBanks = 16;  // 16 KB banks in 256 KB
constexpr int32_t kOuterRomSize = 512 * 1024;
constexpr int16_t kPowerOnControl = 0x0C;  // program mode 3: the last bank fixed at $C000
constexpr uint8_t kResetBit = 0x80;
constexpr int16_t kWorkRamOff = 0x10;

int16_t& Reg(int index) { return board.registers[index]; }

// Control bits 0-1.
constexpr int16_t kArrangements[] = {kMirrorSingleLower, kMirrorSingleUpper, kMirrorVertical,
                                     kMirrorHorizontal};

// The 256 KB half both program windows are in: only a 512 KB ROM has two.
int32_t OuterBank() {
  if (board.programRomSize < kOuterRomSize) return 0;
  return (Reg(kCharacter0) & 0x10) != 0 ? kHalfBanks : 0;
}

// The last 16 KB bank of the half: of the whole ROM when it is smaller.
int32_t LastBank() {
  const int32_t banks = board.programRomSize / kProgramBank;
  return OuterBank() + (banks >= kHalfBanks ? kHalfBanks : banks) - 1;
}

// The 16 KB bank at $8000 (window 0) or $C000 (window 1).
int32_t ProgramBank(int window) {
  const int32_t bank = Reg(kProgram) & 0x0F;
  switch ((Reg(kControl) >> 2) & 3) {
    case 2:  // first bank fixed at $8000
      return window == 0 ? OuterBank() : OuterBank() + bank;
    case 3:  // last bank fixed at $C000
      return window == 0 ? OuterBank() + bank : LastBank();
    default:  // 32 KB, the low bit ignored
      return OuterBank() + (bank & 0x0E) + window;
  }
}

void LoadControl(int16_t value) {
  LoadBankRegister(Reg(kControl), value);
  SelectMirroring(kArrangements[value & 3]);
}

// The fifth bit: the register is chosen by address bits 13-14 of this write.
void LoadRegister(int32_t address, int16_t value) {
  switch ((address >> 13) & 3) {
    case 0:  // $8000-$9FFF control
      LoadControl(value);
      break;
    case 1:  // $A000-$BFFF character bank 0
      LoadBankRegister(Reg(kCharacter0), value);
      break;
    case 2:  // $C000-$DFFF character bank 1
      LoadBankRegister(Reg(kCharacter1), value);
      break;
    default:  // $E000-$FFFF program bank and work RAM
      LoadBankRegister(Reg(kProgram), value);
      break;
  }
}

// The chip ignores a write on the cycle right after another: of the two
// writes of a read-modify-write it takes the first, the unchanged value.
void Mmc1ProcessorWrite(int32_t address, uint8_t value, bool nextCycle) {
  if (nextCycle) return;
  if ((value & kResetBit) != 0) {
    Reg(kShift) = 0;
    Reg(kShiftCount) = 0;
    LoadBankRegister(Reg(kControl), static_cast<int16_t>(Reg(kControl) | kPowerOnControl));
    return;
  }
  Reg(kShift) = static_cast<int16_t>(Reg(kShift) | ((value & 1) << Reg(kShiftCount)));
  Reg(kShiftCount) = static_cast<int16_t>(Reg(kShiftCount) + 1);
  if (Reg(kShiftCount) < 5) return;
  const int16_t loaded = Reg(kShift);
  Reg(kShift) = 0;
  Reg(kShiftCount) = 0;
  LoadRegister(address, loaded);
}

// 8 KB mode ignores bank 0's low bit and places bank 1 after it.
int32_t CharacterBank(int window) {
  if ((Reg(kControl) & 0x10) == 0) return (Reg(kCharacter0) & 0x1E) + window;
  return window == 0 ? Reg(kCharacter0) : Reg(kCharacter1);
}

void Mmc1PlaceSlots() {
  PointWorkRam((Reg(kProgram) & kWorkRamOff) == 0);
  PointProgramBank(0x8000, ProgramBank(0), kProgramBank);
  PointProgramBank(0xC000, ProgramBank(1), kProgramBank);
  PointCharacterBank(0x0000, CharacterBank(0), kCharacterBank);
  PointCharacterBank(0x1000, CharacterBank(1), kCharacterBank);
}

// The arrangement stays the header's until the game loads the control
// register: the power-on control value's arrangement bits are not known.
void Mmc1PowerOn() { Reg(kControl) = kPowerOnControl; }

}  // namespace

const BoardWiring kMmc1Wiring = {
    Mmc1ProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    Mmc1PowerOn,
    Mmc1PlaceSlots,
    true,
    true,
    // The shift's four bits and their count before the fifth write loads
    // a register, then the four five-bit registers.
    {0x0F, 4, 0x1F, 0x1F, 0x1F, 0x1F},
};

}  // namespace quazmir
