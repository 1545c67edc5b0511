#include "machine/board/board.h"

#include <iterator>

namespace quazmir {

BoardState board;

namespace {

constexpr int32_t kAddressEnd = 0x10000;  // one past the processor's last address
constexpr int32_t kFixedWindow = 0x8000;  // the 32 KB of program ROM at $8000

// The fixed board: program ROM at $8000-$FFFF, one bank of 16 KB wired
// into both halves, 8 KB of character memory, nothing at $6000-$7FFF, no
// registers, the header's arrangement; its slots are those of the start
// state.

// The cartridge ROM never changes.
void FixedProcessorWrite(int32_t, uint8_t) {}

// The file holds $8000-$FFFF as the processor sees it: a 16 KB program ROM
// goes into its upper half and again into its lower one, in that order.
void FixedPlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  if (board.programRomSize == kProgramBankSize) {
    WriteStoreAt({StoreFile::ProgramRom, kProgramBankSize + romOffset}, bytes);
  }
  WriteStoreAt({StoreFile::ProgramRom, romOffset}, bytes);
}

void FixedPlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  WriteStoreAt({StoreFile::PictureMemory, romOffset}, bytes);
}

// By BoardState::kind.
constexpr BoardWiring kWirings[] = {
    {FixedProcessorWrite, FixedPlaceProgramRom, FixedPlaceCharacterRom},
};

const BoardWiring& Wiring() { return kWirings[board.kind]; }

// Whether the bytes past the end of a spot's slot follow it in its file.
bool ContinuesInFile(int32_t address, const CartridgeSpot& where) {
  const int32_t next = address + where.run;
  if (next >= kAddressEnd) return true;
  const CartridgeSpot after = ProcessorSpot(next);
  return after.run > 0 && after.spot.file == where.spot.file &&
         after.spot.offset == where.spot.offset + where.run;
}

}  // namespace

void SelectBoard(const CartridgeHeader& header) {
  board = {};
  board.kind = 0;
  board.mapper = header.mapper;
  board.mirroring = header.mirroring;
  // A count of 0 banks loads as 32 KB, like any count but 1.
  board.programRomSize = header.programBankByte == 1 ? kProgramBankSize : kFixedWindow;
  board.characterRomSize = kCharacterBankSize;
  board.workRamSize = header.workRamSize + header.batteryRamSize;
  board.battery = header.battery;
}

void ReadCartridgeRunPastSlot(int32_t address, std::span<uint8_t> bytes, CartridgeSpot where) {
  if (where.run > 0 && ContinuesInFile(address, where)) {
    ReadStoreAt(where.spot, bytes);
    return;
  }
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = ReadCartridge(address + static_cast<int32_t>(i));
}

void WriteCartridge(int32_t address, uint8_t value) { Wiring().processorWrite(address, value); }

void PlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  Wiring().placeProgramRom(romOffset, bytes);
}

void PlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes) {
  Wiring().placeCharacterRom(romOffset, bytes);
}

void ResetBoard() { board = {}; }

void PowerOnBoardRegisters() {
  for (int16_t& value : board.registers) value = 0;
}

std::string BoardProblem(const BoardState& candidate,
                         const std::function<int64_t(int16_t handle)>& fileBytes) {
  if (candidate.kind < 0 || candidate.kind >= static_cast<int16_t>(std::size(kWirings))) {
    return "board.kind " + std::to_string(candidate.kind) + " is no board";
  }
  if (candidate.mirroring < kMirrorHorizontal || candidate.mirroring > kMirrorSingleUpper) {
    return "board.mirroring " + std::to_string(candidate.mirroring) + " is no arrangement";
  }
  for (int slot = 0; slot < kProgramSlots; ++slot) {
    const int16_t file = candidate.programFile[slot];
    const int32_t offset = candidate.programOffset[slot];
    if (file == kNoSlotFile) continue;
    const int64_t bytes = fileBytes(file);
    if (bytes < 0) {
      return "board.programFile " + std::to_string(file) + " is no store file";
    }
    if (offset < 0 || int64_t{offset} + kProgramSlotSize > bytes) {
      return "board.programOffset " + std::to_string(offset) + " is outside its file";
    }
  }
  const int64_t patternBytes = fileBytes(static_cast<int16_t>(StoreFile::PictureMemory));
  for (const int32_t offset : candidate.patternOffset) {
    if (offset < 0 || int64_t{offset} + kPatternSlotSize > patternBytes) {
      return "board.patternOffset " + std::to_string(offset) + " is outside its file";
    }
  }
  return "";
}

}  // namespace quazmir
