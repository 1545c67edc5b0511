#include "machine/board/board.h"

#include <algorithm>
#include <iterator>

#include "machine/board/board_parts.h"
#include "platform/files/dos_files.h"

namespace quazmir {

BoardState board;

namespace {

constexpr int32_t kAddressEnd = 0x10000;  // one past the processor's last address

// A board kind and the mapper number that selects it.
struct BuiltBoard {
  int16_t mapper;
  BoardKind kind;
};

constexpr BuiltBoard kBuiltBoards[] = {
    {0, kBoardFixed},   //
    {1, kBoardMmc1},    // SxROM
    {2, kBoardUxrom},   //
    {3, kBoardCnrom},   //
    {4, kBoardMmc3},    // TxROM
    {7, kBoardAxrom},   //
    {34, kBoardBnrom},  //
    {66, kBoardGxrom},  //
};

// By BoardState::kind.
const BoardWiring* const kWirings[] = {
    &kFixedWiring, &kMmc1Wiring,  &kUxromWiring, &kCnromWiring,
    &kAxromWiring, &kBnromWiring, &kGxromWiring, &kMmc3Wiring,
};

// The kind is used as an index unchecked, so a state from elsewhere has to pass BoardProblem
// first.
const BoardWiring& Wiring() { return *kWirings[board.kind]; }

// An unlisted mapper gets the fixed board; BoardIsBuilt is what tells the two cases apart.
BoardKind KindOf(int16_t mapper) {
  for (const BuiltBoard& built : kBuiltBoards) {
    if (built.mapper == mapper) return built.kind;
  }
  return kBoardFixed;
}

// The bank count of a memory, at least one, so a bank number always wraps.
int32_t BankCount(int32_t size, int32_t bankSize) { return std::max(1, size / bankSize); }

// Where the pattern slots can point in the picture memory: switched
// character ROM from offset 16384, else the first 8 KB.
struct CharacterWindow {
  int32_t base;
  int32_t size;
};

CharacterWindow CharacterWindowOf(const BoardWiring& wiring, const BoardState& state) {
  if (wiring.switchesCharacterRom && state.characterRomSize > 0) {
    return {kSwitchedCharacterBase, state.characterRomSize};
  }
  return {0, kCharacterBankSize};
}

// Whether the bytes past the end of a spot's slot follow it in its file.
bool ContinuesInFile(int32_t address, const CartridgeSpot& where) {
  const int32_t next = address + where.run;
  // Past $FFFF there is no slot to compare with, so the read simply goes on in the file.
  if (next >= kAddressEnd) return true;
  const CartridgeSpot after = ProcessorSpot(next);
  return after.run > 0 && after.spot.file == where.spot.file &&
         after.spot.offset == where.spot.offset + where.run;
}

}  // namespace

bool BoardIsBuilt(int16_t mapper) {
  return std::any_of(std::begin(kBuiltBoards), std::end(kBuiltBoards),
                     [mapper](const BuiltBoard& built) { return built.mapper == mapper; });
}

const char* BuiltMapperList() { return "0, 1, 2, 3, 4, 7, 34 and 66"; }

int32_t BoardChangeCount() { return board.bankChanges; }

// Mapper 0 keeps the four tables where their addresses put them, so
// horizontal mirroring stores its second table at $2800. Every other board
// switches the arrangement while a game runs, so, as the console does, it
// has two fixed pages, at $2000 and $2400, that every arrangement maps
// onto: what a game wrote under one arrangement is still there under the
// next.
int32_t MapNameTable(int32_t address, int16_t mirroring) {
  if (address < 0x2000 || address > 0x2FFF) return address;
  switch (mirroring) {
    case kMirrorHorizontal:
      if (board.kind == kBoardFixed) return address & ~0x0400;  // 2400h -> 2000h, 2C00h -> 2800h
      return (address & ~0x0C00) | ((address & 0x0800) >> 1);   // 2400h -> 2000h, 2800h -> 2400h
    case kMirrorVertical:
      return address & ~0x0800;  // 2800h -> 2000h, 2C00h -> 2400h
    case kMirrorSingleLower:
      return address & ~0x0C00;  // all four -> 2000h
    case kMirrorSingleUpper:
      return (address & ~0x0C00) | 0x0400;  // all four -> 2400h
    default:
      return address;  // four screens
  }
}

void SelectBoard(const CartridgeHeader& header) {
  board = {};
  board.kind = KindOf(header.mapper);
  board.mapper = header.mapper;
  board.mirroring = header.mirroring;
  board.battery = header.battery;
  const BoardWiring& wiring = Wiring();
  const bool stated = header.battery || header.workRamSize + header.batteryRamSize > 0;
  board.workRamSize = wiring.alwaysWorkRam || stated ? kWorkRamWindow : 0;
  if (board.kind == kBoardFixed) {
    // A count of 0 banks loads as 32 KB, like any count but 1.
    board.programRomSize = header.programBankByte == 1 ? kProgramBankSize : 2 * kProgramBankSize;
    board.characterRomSize = kCharacterBankSize;
    // The fixed board's pattern tables take $2007 writes, ROM or not.
  } else {
    board.programRomSize = header.programRomSize;
    board.characterRomSize = header.characterRomSize;
    board.characterReadOnly = header.characterRomSize > 0;
  }
  board.revisionA = board.kind == kBoardMmc3 && RevisionAOf(header);
  PowerOnBoardRegisters();
}

std::vector<std::string> BoardAssumptions(const CartridgeHeader& header) {
  if (KindOf(header.mapper) == kBoardMmc3) return Mmc3Assumptions(header);
  return {};
}

// One file read serves the whole run when the next slot continues the same file. Otherwise each
// byte is looked up by its own address, as two neighbouring slots may hold unrelated banks. Only
// the one slot after is checked, so a run must not reach beyond it.
void ReadCartridgeRunPastSlot(int32_t address, std::span<uint8_t> bytes, CartridgeSpot where) {
  if (where.run > 0 && ContinuesInFile(address, where)) {
    ReadStoreAt(where.spot, bytes);
    return;
  }
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = ReadCartridge(address + static_cast<int32_t>(i));
}

void WriteCartridge(int32_t address, uint8_t value, int32_t cycle) {
  // Work RAM is memory, not a register: the store file takes the byte.
  if (address < kProgramRomBase) {
    const CartridgeSpot where = ProcessorSpot(address);
    if (where.run == 0 || board.workRamReadOnly) return;
    WriteStoreAt(where.spot, value);
    if (where.spot.file == StoreFile::BatteryRam) board.batteryWritten = true;
    return;
  }
  const bool nextCycle = cycle == board.lastWriteCycle + 1;
  board.lastWriteCycle = cycle;
  const BoardWiring& wiring = Wiring();
  wiring.processorWrite(address, value, nextCycle);
  wiring.placeSlots();
}

void PlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  Wiring().placeProgramRom(romOffset, bytes);
}

void PlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  Wiring().placeCharacterRom(romOffset, bytes);
}

void EndBoardFrame() {
  // The next frame counts its cycles from the start again.
  board.lastWriteCycle = kNoWriteCycle;
  BeginLineCounterFrame();
  if (!board.batteryWritten) return;
  board.batteryWritten = false;
  SyncFile(static_cast<int16_t>(StoreFile::BatteryRam));
}

// The slots are placed again so that work RAM already mapped moves over to the battery file.
void UseBatteryFile() {
  board.batteryFile = true;
  Wiring().placeSlots();
}

void ResetBoard() { board = {}; }

void PowerOnBoardRegisters() {
  const BoardState start{};
  for (int16_t& value : board.registers) value = 0;
  for (int16_t& value : board.banks) value = 0;
  board.lastWriteCycle = kNoWriteCycle;
  board.workRamReadOnly = false;
  std::copy(std::begin(start.programFile), std::end(start.programFile),
            std::begin(board.programFile));
  std::copy(std::begin(start.programOffset), std::end(start.programOffset),
            std::begin(board.programOffset));
  std::copy(std::begin(start.patternOffset), std::end(start.patternOffset),
            std::begin(board.patternOffset));
  const BoardWiring& wiring = Wiring();
  wiring.powerOn();
  wiring.placeSlots();
}

// The shared steps.

void PointProgramBank(int32_t address, int32_t bank, int32_t bankSize) {
  const int32_t size = std::max(board.programRomSize, 1);
  // The bank number must not be negative. With 32 KB of ROM and 16 KB banks, bank 5 wraps to 5 % 2
  // = 1 and starts at offset 0x4000.
  const int32_t wrapped = bank % BankCount(size, bankSize);
  for (int32_t inBank = 0; inBank < bankSize; inBank += kProgramSlotSize) {
    const auto slot = static_cast<size_t>((address + inBank - kCartridgeBase) / kProgramSlotSize);
    // The second wrap serves a ROM smaller than the bank: 16 KB in a 32 KB bank shows again in the
    // upper half, since 0x4000 % 0x4000 is 0.
    board.programFile[slot] = kProgramRomFile;
    board.programOffset[slot] = (wrapped * bankSize + inBank) % size;
  }
}

// Slot 0 is the work RAM window. It is either unmapped, in the battery file or in the work RAM
// file, so a change of enabled or batteryFile takes effect only when this runs again.
void PointWorkRam(bool enabled) {
  if (board.workRamSize == 0 || !enabled) {
    board.programFile[0] = kNoSlotFile;
    board.programOffset[0] = 0;
  } else if (board.batteryFile) {
    board.programFile[0] = static_cast<int16_t>(StoreFile::BatteryRam);
    board.programOffset[0] = 0;
  } else {
    board.programFile[0] = static_cast<int16_t>(StoreFile::WorkRam);
    board.programOffset[0] = kWorkRamStoreOffset;
  }
}

void PointCharacterBank(int32_t address, int32_t bank, int32_t bankSize) {
  const auto [base, size] = CharacterWindowOf(Wiring(), board);
  const int32_t wrapped = bank % BankCount(size, bankSize);
  for (int32_t inBank = 0; inBank < bankSize; inBank += kPatternSlotSize) {
    const auto slot = static_cast<size_t>((address + inBank) / kPatternSlotSize);
    board.patternOffset[slot] = base + (wrapped * bankSize + inBank) % size;
  }
}

void PlaceWholeProgramRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  WriteStoreAt({StoreFile::ProgramRom, romOffset}, bytes);
}

void PlaceBankedCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  WriteStoreAt({StoreFile::PictureMemory, CharacterWindowOf(Wiring(), board).base + romOffset},
               bytes);
}

// The count is only ever compared for a change, so it wraps round.
void CountBankChange() {
  board.bankChanges = static_cast<int32_t>(static_cast<uint32_t>(board.bankChanges) + 1);
}

void LoadBankRegister(int16_t& reg, int16_t value) {
  if (reg == value) return;
  reg = value;
  CountBankChange();
}

void SelectMirroring(int16_t mirroring) {
  if (board.mirroring == mirroring) return;
  board.mirroring = mirroring;
  CountBankChange();
}

void NoPowerOnState() {}

std::string BoardProblem(const BoardState& candidate,
                         const std::function<int64_t(int16_t handle)>& fileBytes) {
  if (candidate.kind < 0 || candidate.kind >= static_cast<int16_t>(std::size(kWirings))) {
    return "board.kind " + std::to_string(candidate.kind) + " is no board";
  }
  // What the cartridge's header made of the board cannot differ in a save of
  // the same cartridge; the banks' arithmetic relies on the sizes.
  if (candidate.kind != board.kind || candidate.mapper != board.mapper ||
      candidate.programRomSize != board.programRomSize ||
      candidate.characterRomSize != board.characterRomSize ||
      candidate.workRamSize != board.workRamSize || candidate.battery != board.battery ||
      candidate.characterReadOnly != board.characterReadOnly ||
      candidate.revisionA != board.revisionA) {
    return "the board's kind, mapper, sizes or battery are not the running cartridge's";
  }
  if (candidate.mirroring < kMirrorHorizontal || candidate.mirroring > kMirrorSingleUpper) {
    return "board.mirroring " + std::to_string(candidate.mirroring) + " is no arrangement";
  }
  const BoardWiring& wiring = *kWirings[candidate.kind];
  if (candidate.kind == kBoardMmc3) {
    const std::string problem = Mmc3Problem(candidate);
    if (!problem.empty()) return problem;
  } else {
    for (int k = 0; k < kBoardRegisters; ++k) {
      const int16_t value = candidate.registers[k];
      if (value < 0 || value > wiring.registerHighs[k]) {
        return "board.registers " + std::to_string(value) + " is out of range (0 to " +
               std::to_string(wiring.registerHighs[k]) + ")";
      }
    }
    // Only MMC3 has bank registers of its own.
    for (const int16_t bank : candidate.banks) {
      if (bank != 0) return "board.banks " + std::to_string(bank) + " is out of range (0 to 0)";
    }
  }
  // The program ROM's part of its file: the fixed board keeps $8000-$FFFF.
  const int32_t programBytes =
      candidate.kind == kBoardFixed ? kAddressEnd - kProgramRomBase : candidate.programRomSize;
  for (int slot = 0; slot < kProgramSlots; ++slot) {
    const int16_t file = candidate.programFile[slot];
    const int32_t offset = candidate.programOffset[slot];
    if (file == kNoSlotFile) continue;
    const int64_t bytes = fileBytes(file);
    if (bytes < 0) {
      return "board.programFile " + std::to_string(file) + " is no store file";
    }
    const int64_t end = int64_t{offset} + kProgramSlotSize;
    if (offset < 0 || end > bytes) {
      return "board.programOffset " + std::to_string(offset) + " is outside its file";
    }
    // The file may be longer, left behind by a larger cartridge.
    if (file == kProgramRomFile && end > programBytes) {
      return "board.programOffset " + std::to_string(offset) + " is outside the program ROM";
    }
  }
  const int64_t patternBytes = fileBytes(static_cast<int16_t>(StoreFile::PictureMemory));
  const CharacterWindow window = CharacterWindowOf(wiring, candidate);
  for (const int32_t offset : candidate.patternOffset) {
    if (offset < 0 || int64_t{offset} + kPatternSlotSize > patternBytes) {
      return "board.patternOffset " + std::to_string(offset) + " is outside its file";
    }
    if (offset < window.base || offset + kPatternSlotSize > window.base + window.size) {
      return "board.patternOffset " + std::to_string(offset) + " is outside the character memory";
    }
  }
  return "";
}

}  // namespace quazmir
