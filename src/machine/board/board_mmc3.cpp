// Mapper 4 (MMC3, the TxROM boards): eight bank registers loaded through
// $8000/$8001 (two 2 KB and four 1 KB character banks, two switched 8 KB
// program banks, each side in one of two modes), the arrangement, 8 KB of
// work RAM with its enable and write protection, and a line counter that
// holds the interrupt request line when it reaches 0.
#include <string>
#include <vector>

#include "machine/board/board_parts.h"
#include "machine/clock/interrupt_line.h"

namespace quazmir {
namespace {

// board.registers, by index; board.banks holds R0-R7.
constexpr int kSelect = 0;          // $8000: the next register, the two modes
constexpr int kWorkRamControl = 1;  // $A001: bit 7 on, bit 6 protected
constexpr int kLatch = 2;           // $C000
constexpr int kCounter = 3;
constexpr int kReload = 4;        // 1: $C001 asked for a reload at the next clock
constexpr int kInterruptsOn = 5;  // $E001 1, $E000 0
constexpr int kAddressLine = 6;   // A12 as $2006 and $2007 last left it, 0 or 1
constexpr int kLowSince = 7;      // the frame cycle A12 last fell

constexpr int32_t kProgramBank = 8192;
constexpr int32_t kCharacterBank = 1024;
constexpr int16_t kProgramMode = 0x40;
constexpr int16_t kCharacterMode = 0x80;
constexpr int16_t kWorkRamOn = 0x80;
constexpr int16_t kWorkRamProtected = 0x40;
// The rise of A12 counts only after it stayed low for three cycles.
constexpr int32_t kLowCycles = 3;
// kLowSince at a frame's start: low since long enough, whatever it was.
constexpr int16_t kLowLongAgo = -kLowCycles;
constexpr int32_t kAddressLineBit = 0x1000;
constexpr int16_t kSubmapperRevisionA = 4;

int16_t& Reg(int index) { return board.registers[index]; }

int32_t ProgramBanks() { return std::max(1, board.programRomSize / kProgramBank); }

void Mmc3PlaceSlots() {
  PointWorkRam((Reg(kWorkRamControl) & kWorkRamOn) != 0);
  board.workRamReadOnly = (Reg(kWorkRamControl) & kWorkRamProtected) != 0;
  const int32_t secondLast = ProgramBanks() - 2 + (ProgramBanks() == 1 ? 1 : 0);
  const bool programSwapped = (Reg(kSelect) & kProgramMode) != 0;
  PointProgramBank(0x8000, programSwapped ? secondLast : board.banks[6], kProgramBank);
  PointProgramBank(0xA000, board.banks[7], kProgramBank);
  PointProgramBank(0xC000, programSwapped ? board.banks[6] : secondLast, kProgramBank);
  PointProgramBank(0xE000, ProgramBanks() - 1, kProgramBank);
  // Mode 1 swaps the two halves of the pattern tables.
  const int32_t twoKilobyteHalf = (Reg(kSelect) & kCharacterMode) != 0 ? 0x1000 : 0x0000;
  const int32_t oneKilobyteHalf = twoKilobyteHalf ^ 0x1000;
  PointCharacterBank(twoKilobyteHalf, board.banks[0] >> 1, 2 * kCharacterBank);
  PointCharacterBank(twoKilobyteHalf + 0x0800, board.banks[1] >> 1, 2 * kCharacterBank);
  for (int k = 0; k < 4; ++k)
    PointCharacterBank(oneKilobyteHalf + k * kCharacterBank, board.banks[2 + k], kCharacterBank);
}

// Even and odd addresses of each 8 KB range are two registers.
void Mmc3ProcessorWrite(int32_t address, uint8_t value, bool) {
  const bool odd = (address & 1) != 0;
  switch ((address >> 13) & 3) {
    case 0:  // $8000 bank select, $8001 bank data
      if (odd) {
        LoadBankRegister(board.banks[Reg(kSelect) & 7], value);
      } else {
        LoadBankRegister(Reg(kSelect), value);
      }
      break;
    case 1:  // $A000 arrangement, $A001 work RAM
      if (odd) {
        Reg(kWorkRamControl) = value;
      } else if (board.mirroring != kMirrorFourScreen) {
        SelectMirroring((value & 1) != 0 ? kMirrorHorizontal : kMirrorVertical);
      }
      break;
    case 2:  // $C000 latch, $C001 reload
      if (odd) {
        Reg(kCounter) = 0;
        Reg(kReload) = 1;
      } else {
        Reg(kLatch) = value;
      }
      break;
    default:  // $E000 interrupts off and acknowledged, $E001 on
      Reg(kInterruptsOn) = odd ? 1 : 0;
      if (!odd) ReleaseInterruptLine(kLineHeldByBoard);
      break;
  }
}

// Interrupts off and the line released (the usual choice: the registers
// are not known at power-on); the work RAM on and writable, so a game that
// never writes $A001 still has it.
void Mmc3PowerOn() {
  Reg(kWorkRamControl) = kWorkRamOn;
  Reg(kLowSince) = kLowLongAgo;
  for (int16_t& bank : board.banks) bank = 0;
  ReleaseInterruptLine(kLineHeldByBoard);
}

}  // namespace

const BoardWiring kMmc3Wiring = {
    Mmc3ProcessorWrite,
    PlaceWholeProgramRom,
    PlaceBankedCharacterRom,
    Mmc3PowerOn,
    Mmc3PlaceSlots,
    true,
    true,
    // Its registers hold flags, bytes and a cycle below 0: Mmc3Problem
    // checks them instead.
    {},
};

void ClockLineCounter() {
  const bool asked = Reg(kReload) != 0;
  const bool reloads = asked || Reg(kCounter) == 0;
  Reg(kCounter) = reloads ? Reg(kLatch) : static_cast<int16_t>(Reg(kCounter) - 1);
  Reg(kReload) = 0;
  // Revision A does not interrupt at a reload that only the counter's 0
  // caused; revision B interrupts whenever the counter is 0 after a clock.
  const bool interrupts = Reg(kCounter) == 0 && (!board.revisionA || asked || !reloads);
  if (interrupts && Reg(kInterruptsOn) != 0) HoldInterruptLine(kLineHeldByBoard);
}

bool LineCounterCanInterrupt() { return board.kind == kBoardMmc3 && Reg(kInterruptsOn) != 0; }

void SeePictureAddressLine(int32_t address, int32_t cycle) {
  const int16_t level = (address & kAddressLineBit) != 0 ? 1 : 0;
  if (level == Reg(kAddressLine)) return;
  Reg(kAddressLine) = level;
  if (level == 0) {
    Reg(kLowSince) = static_cast<int16_t>(cycle);
  } else if (cycle - Reg(kLowSince) >= kLowCycles) {
    ClockLineCounter();
  }
}

void BeginLineCounterFrame() {
  if (board.kind == kBoardMmc3) Reg(kLowSince) = kLowLongAgo;
}

bool RevisionAOf(const CartridgeHeader& header) {
  return header.nes2 && header.submapper == kSubmapperRevisionA;
}

std::vector<std::string> Mmc3Assumptions(const CartridgeHeader& header) {
  std::vector<std::string> lines;
  if (header.characterRomSize == 0) {
    lines.push_back(
        "this MMC3 cartridge has no character ROM: it plays with 8 KB of character "
        "RAM, banked as the registers say");
  }
  if (header.programRomSize % kProgramBank != 0 || header.characterRomSize % kCharacterBank != 0) {
    lines.push_back(
        "this MMC3 cartridge's ROM sizes are no whole number of banks: the bank "
        "numbers wrap to the whole banks present");
  }
  if (header.nes2 && header.submapper != 0 && header.submapper != kSubmapperRevisionA) {
    lines.push_back("this MMC3 cartridge's submapper " + std::to_string(header.submapper) +
                    " is not built: it plays as revision B");
  }
  return lines;
}

std::string Mmc3Problem(const BoardState& candidate) {
  const auto outside = [&candidate](int index, int low, int high) {
    const int value = candidate.registers[index];
    return value < low || value > high;
  };
  for (int index : {kSelect, kWorkRamControl, kLatch, kCounter}) {
    if (outside(index, 0, 255)) return "board.registers of MMC3 hold a byte out of range";
  }
  for (int index : {kReload, kInterruptsOn, kAddressLine}) {
    if (outside(index, 0, 1)) return "board.registers of MMC3 hold a flag out of range";
  }
  if (outside(kLowSince, kLowLongAgo, 32767)) {
    return "board.registers of MMC3 hold a cycle out of range";
  }
  for (const int16_t bank : candidate.banks) {
    if (bank < 0 || bank > 255) return "board.banks " + std::to_string(bank) + " is no bank";
  }
  return "";
}

}  // namespace quazmir
