#include "machine/board/board.h"

namespace quazmir {

BoardState board;

namespace {

constexpr int32_t kAddressEnd = 0x10000;  // one past the processor's last address
constexpr int32_t kFixedWindow = 0x8000;  // the 32 KB of program ROM at $8000

// The fixed board: program ROM at $8000-$FFFF, one bank of 16 KB wired
// into both halves, 8 KB of character memory, nothing at $6000-$7FFF, no
// registers, the header's arrangement.
CartridgeSpot FixedProcessorSpot(int32_t address) {
  if (address < kProgramRomBase || address >= kAddressEnd) return {{StoreFile::ProgramRom, 0}, 0};
  return {{StoreFile::ProgramRom, address - kProgramRomBase}, kAddressEnd - address};
}

// The cartridge ROM never changes.
void FixedProcessorWrite(int32_t, uint8_t) {}

StoreSpot FixedPictureSpot(int32_t address) { return {StoreFile::PictureMemory, address}; }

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
    {FixedProcessorSpot, FixedProcessorWrite, FixedPictureSpot, FixedPlaceProgramRom,
     FixedPlaceCharacterRom},
};

const BoardWiring& Wiring() { return kWirings[board.kind]; }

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

CartridgeSpot ProcessorSpot(int32_t address) { return Wiring().processorSpot(address); }

uint8_t ReadCartridge(int32_t address) {
  const CartridgeSpot where = Wiring().processorSpot(address);
  return where.run > 0 ? ReadStoreAt(where.spot) : 0;
}

void ReadCartridgeRun(int32_t address, std::span<uint8_t> bytes) {
  const CartridgeSpot where = Wiring().processorSpot(address);
  const auto count = static_cast<int32_t>(bytes.size());
  if (where.run >= count || (where.run > 0 && address + where.run >= kAddressEnd)) {
    ReadStoreAt(where.spot, bytes);
    return;
  }
  for (int32_t i = 0; i < count; ++i) bytes[i] = ReadCartridge(address + i);
}

void WriteCartridge(int32_t address, uint8_t value) { Wiring().processorWrite(address, value); }

StoreSpot PictureSpot(int32_t address) { return Wiring().pictureSpot(address); }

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

}  // namespace quazmir
