// The cartridge board: the one way to the cartridge's memory. It places the
// processor's $6000-$FFFF and the picture processor's $0000-$1FFF in the
// store files, takes the processor's writes there (a board's registers) and
// selects the name-table arrangement. Each kind of board is one table of
// functions (BoardWiring); its registers live in BoardState, so the whole
// board is plain data that a reset clears and a copy of the machine keeps.
#pragma once

#include <cstdint>
#include <span>

#include "machine/board/cartridge_header.h"
#include "machine/store/memory_store.h"

namespace quazmir {

constexpr int32_t kCartridgeBase = 0x6000;  // the first processor address the board answers
constexpr int32_t kPatternEnd = 0x1FFF;     // the last picture address the board answers

// Where a processor address of the cartridge is kept: the store byte, and
// how many bytes from it on follow in the same file before the end of its
// bank (0: nothing answers at the address, it reads as 0).
struct CartridgeSpot {
  StoreSpot spot;
  int32_t run;
};

struct BoardWiring {
  CartridgeSpot (*processorSpot)(int32_t address);  // $6000-$FFFF
  void (*processorWrite)(int32_t address, uint8_t value);
  StoreSpot (*pictureSpot)(int32_t address);  // $0000-$1FFF, reads and writes alike
  // Where the loader's bytes go, from an offset into the image's program
  // ROM and character ROM.
  void (*placeProgramRom)(int32_t romOffset, std::span<const uint8_t> bytes);
  void (*placeCharacterRom)(int32_t romOffset, std::span<const uint8_t> bytes);
};

struct BoardState {
  int16_t kind;       // the wiring in use (0: program ROM and character ROM fixed)
  int16_t mapper;     // the header's board number
  int16_t mirroring;  // the name-table arrangement the board selects (kMirror...)
  int32_t programRomSize;
  int32_t characterRomSize;
  int32_t workRamSize;
  bool battery;
  int16_t registers[8];  // the board's own registers, by its wiring's meaning
};
extern BoardState board;

// Sets the board up for a cartridge: its kind, sizes and arrangement.
// Boards not built yet play as the fixed board.
void SelectBoard(const CartridgeHeader& header);

CartridgeSpot ProcessorSpot(int32_t address);
// One byte of $6000-$FFFF, 0 where nothing answers.
uint8_t ReadCartridge(int32_t address);
// Bytes from a processor address on: one read while they lie in one bank
// (the last bank reaches on past $FFFF into the rest of its file), else one
// read a byte.
void ReadCartridgeRun(int32_t address, std::span<uint8_t> bytes);
void WriteCartridge(int32_t address, uint8_t value);
StoreSpot PictureSpot(int32_t address);
void PlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes);
void PlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes);

void ResetBoard();
// The board's registers as at power-on; the console's reset button sets
// them so too. The kind, sizes and arrangement from the header stay.
void PowerOnBoardRegisters();

}  // namespace quazmir
