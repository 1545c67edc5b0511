// The cartridge board: the one way to the cartridge's memory. It places the
// processor's $6000-$FFFF and the picture processor's $0000-$1FFF in the
// store files, takes the processor's writes there (a board's registers) and
// selects the name-table arrangement. Where each window of the cartridge
// stands is a table of slots in BoardState; each kind of board is one table
// of functions (BoardWiring), in a file of its own, found by the header's
// mapper number, whose register write and power-on move them, so the whole
// board is plain data that a reset sets back and a copy of the machine keeps.
//
// Where the memory lives: the fixed board (mapper 0) keeps $8000-$FFFF as
// the processor sees it in PRGROM.tmp and its 8 KB of character memory in
// PPU-MEM.tmp $0000-$1FFF. Every other board keeps the whole program ROM in
// PRGROM.tmp bank after bank as in the image, switched character ROM in
// PPU-MEM.tmp from offset 16384, and character RAM (or 8 KB of fixed
// character ROM) in PPU-MEM.tmp's first 8 KB. Work RAM at $6000-$7FFF is
// NES-RAM.tmp from offset 2048, or the battery file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machine/board/cartridge_header.h"
#include "machine/store/memory_store.h"

namespace quazmir {

constexpr int32_t kCartridgeBase = 0x6000;  // the first processor address the board answers
constexpr int32_t kPatternEnd = 0x1FFF;     // the last picture address the board answers

// The windows through which the processor and the picture processor see
// the cartridge: 8 KB slots of $6000-$FFFF and 1 KB slots of $0000-$1FFF.
// A board switches banks by pointing a slot at another part of a file.
constexpr int kProgramSlots = 5;
constexpr int32_t kProgramSlotSize = 0x2000;
constexpr int kPatternSlots = 8;
constexpr int32_t kPatternSlotSize = 0x0400;
constexpr int16_t kNoSlotFile = 0;  // a program slot with nothing behind it
constexpr int16_t kProgramRomFile = static_cast<int16_t>(StoreFile::ProgramRom);
constexpr int kBoardRegisters = 8;  // BoardState::registers

// Where a processor address of the cartridge is kept: the store byte, and
// how many bytes from it on follow in the same file before the end of its
// slot (0: nothing answers at the address, it reads as 0).
struct CartridgeSpot {
  StoreSpot spot;
  int32_t run;
};

constexpr int32_t kWorkRamBase = 0x6000;           // $6000-$7FFF: the cartridge's work RAM
constexpr int32_t kWorkRamWindow = 8192;           // the most work RAM a board here answers with
constexpr int32_t kWorkRamStoreOffset = 2048;      // in NES-RAM.tmp, after the console's own 2 KB
constexpr int32_t kSwitchedCharacterBase = 16384;  // in PPU-MEM.tmp, after the 16 KB address space
constexpr int32_t kLargestProgramRom = 512 * 1024;
constexpr int32_t kLargestCharacterRom = 256 * 1024;
constexpr int32_t kNoWriteCycle = -2;  // BoardState::lastWriteCycle before a frame's first write

// What differs from board to board: its registers, and where the loader's
// bytes go (from an offset into the image's program ROM and character ROM).
struct BoardWiring {
  // $8000-$FFFF; nextCycle: the write comes on the cycle right after the
  // board's last write (the second write of a read-modify-write).
  void (*processorWrite)(int32_t address, uint8_t value, bool nextCycle);
  void (*placeProgramRom)(int32_t romOffset, std::span<const uint8_t> bytes);
  void (*placeCharacterRom)(int32_t romOffset, std::span<const uint8_t> bytes);
  // The registers as the board powers on.
  void (*powerOn)();
  // Points the slots at the banks the registers select.
  void (*placeSlots)();
  bool switchesCharacterRom;  // its character ROM is kept from offset 16384
  bool alwaysWorkRam;         // 8 KB at $6000 whatever the header says
  // The highest value each of BoardState::registers holds as the board's
  // writes leave it (the lowest is 0; a register the board does not use
  // stays 0). Its bank numbers are wrapped into the cartridge by the slots.
  std::array<int16_t, kBoardRegisters> registerHighs;
};

// The board kinds, by BoardState::kind.
enum BoardKind : int16_t {
  kBoardFixed = 0,  // mapper 0, and every mapper not built here
  kBoardMmc1 = 1,
  kBoardUxrom = 2,
  kBoardCnrom = 3,
  kBoardAxrom = 4,
  kBoardBnrom = 5,
  kBoardGxrom = 6,
  kBoardMmc3 = 7,
};

// The start state is the fixed board's: program ROM at $8000-$FFFF as the
// file holds it, nothing at $6000-$7FFF, the pattern tables at the start of
// the picture memory.
struct BoardState {
  int16_t kind;       // the wiring in use (BoardKind)
  int16_t mapper;     // the header's board number
  int16_t mirroring;  // the name-table arrangement the board selects (kMirror...)
  int32_t programRomSize;
  int32_t characterRomSize;  // 0: character RAM
  int32_t workRamSize;       // what answers at $6000-$7FFF: 0 or 8192
  bool battery;
  bool characterReadOnly;  // $2007 writes below $2000 are dropped (ROM of a switching board)
  bool batteryFile;        // the work RAM is the battery file, not NES-RAM.tmp
  bool batteryWritten;     // the battery file was written since it was last synced
  bool workRamReadOnly;    // the board protects its work RAM from writes (MMC3's $A001 bit 6)
  bool revisionA;          // MMC3: the line counter of the first revision (NES 2.0 submapper 4)
  int32_t bankChanges;     // how many writes have changed a bank or the arrangement
  // The frame cycle of the last write to $8000-$FFFF, kNoWriteCycle when
  // there was none this frame.
  int32_t lastWriteCycle = kNoWriteCycle;
  int16_t registers[kBoardRegisters];  // the board's own registers, by its wiring's meaning
  int16_t banks[8];                    // MMC3's bank registers R0-R7
  // Each program slot's store file (its handle, 0 for none) and offset.
  int16_t programFile[kProgramSlots] = {kNoSlotFile, kProgramRomFile, kProgramRomFile,
                                        kProgramRomFile, kProgramRomFile};
  int32_t programOffset[kProgramSlots] = {0, 0x0000, 0x2000, 0x4000, 0x6000};
  // Each pattern slot's offset in the picture memory.
  int32_t patternOffset[kPatternSlots] = {0x0000, 0x0400, 0x0800, 0x0C00,
                                          0x1000, 0x1400, 0x1800, 0x1C00};
};
extern BoardState board;

// Whether the header names a board built here.
bool BoardIsBuilt(int16_t mapper);
// The mapper numbers that play, for messages: "0, 1, 2, 3, 4, 7, 34 and 66".
const char* BuiltMapperList();

// How many processor writes have switched a bank or the name-table
// arrangement since the cartridge was loaded: the picture side compares it
// between two points of a frame to learn that the pattern tables or the
// name tables moved in between.
int32_t BoardChangeCount();

// What is wrong with a board's state read from outside ("board.kind 3 is
// no board"), "" when nothing is: its kind, its mirroring, each register
// within the board's own range, each program slot's file (one of the store
// files, or none) and every slot within its file and within the
// cartridge's memory there. fileBytes gives a store file's size by its handle, -1 for a handle
// that is no store file.
std::string BoardProblem(const BoardState& candidate,
                         const std::function<int64_t(int16_t handle)>& fileBytes);

// Sets the board up for a cartridge: its kind, sizes and arrangement.
// Boards not built yet play as the fixed board.
void SelectBoard(const CartridgeHeader& header);
// What the board assumes of a header the facts leave open (an MMC3 without
// character ROM, say), one line each, for standard error.
std::vector<std::string> BoardAssumptions(const CartridgeHeader& header);

// The line counter of the boards that have one (MMC3): clocked once a line
// while the picture is on, and by rises of picture address line A12 that
// $2006 and $2007 cause while it is off. It holds the interrupt request
// line when it reaches 0 with its interrupts on.
inline bool BoardCountsLines() { return board.kind == kBoardMmc3; }
void ClockLineCounter();
// Whether a clock of the counter may hold the line now: where the wait
// skips have to stop.
bool LineCounterCanInterrupt();
// The picture address $2006 or $2007 has just left on the bus, at a cycle
// of the frame.
void SeePictureAddressLine(int32_t address, int32_t cycle);

// The spot of an address, read from the slots: the hot path of every
// cartridge read, kept inline.
inline CartridgeSpot ProcessorSpot(int32_t address) {
  // Unsigned, so one compare finds both ends of the range and the slot is
  // a shift.
  const auto from = static_cast<uint32_t>(address - kCartridgeBase);
  constexpr auto kRange = static_cast<uint32_t>(kProgramSlots * kProgramSlotSize);
  if (from >= kRange) return {{StoreFile::ProgramRom, 0}, 0};
  const uint32_t slot = from / kProgramSlotSize;
  if (board.programFile[slot] == kNoSlotFile) return {{StoreFile::ProgramRom, 0}, 0};
  const auto within = static_cast<int32_t>(from % kProgramSlotSize);
  return {{static_cast<StoreFile>(board.programFile[slot]), board.programOffset[slot] + within},
          kProgramSlotSize - within};
}

// One byte of $6000-$FFFF, 0 where nothing answers.
inline uint8_t ReadCartridge(int32_t address) {
  const CartridgeSpot where = ProcessorSpot(address);
  return where.run > 0 ? ReadStoreAt(where.spot) : 0;
}

// Where the pattern slots point: the board's own (BoardState::patternOffset),
// or the slots a band of the console's picture is drawn with.
using PatternSlots = std::span<const int32_t, kPatternSlots>;

// $0000-$1FFF, for reads and writes alike, through the slots given or the
// board's own.
inline StoreSpot PictureSpot(int32_t address, PatternSlots slots) {
  const auto slot = static_cast<size_t>(address / kPatternSlotSize);
  return {StoreFile::PictureMemory, slots[slot] + address % kPatternSlotSize};
}
inline StoreSpot PictureSpot(int32_t address) { return PictureSpot(address, board.patternOffset); }

// Where the name table at a picture-memory address is stored for a
// name-table arrangement (kMirror...), or for the one the board selects
// (BoardState::mirroring); addresses outside $2000-$2FFF stay as they are.
int32_t MapNameTable(int32_t address, int16_t mirroring);
inline int32_t MapNameTable(int32_t address) { return MapNameTable(address, board.mirroring); }

// The bytes of a run that reach past the end of their slot.
void ReadCartridgeRunPastSlot(int32_t address, std::span<uint8_t> bytes, CartridgeSpot where);

// A few bytes from a processor address on: one read while they lie
// together in one file (the next slot goes on where this one ends, or this
// is the last slot, whose file reads on past $FFFF), else one read a byte.
// The instruction fetch's path, kept inline.
inline void ReadCartridgeRun(int32_t address, std::span<uint8_t> bytes) {
  const CartridgeSpot where = ProcessorSpot(address);
  if (where.run >= static_cast<int32_t>(bytes.size())) [[likely]] {
    ReadStoreAt(where.spot, bytes);
  } else {
    ReadCartridgeRunPastSlot(address, bytes, where);
  }
}

// A processor write of $6000-$FFFF on the given cycle of the frame (only
// the distance between two writes counts: a board may ignore the second of
// two on consecutive cycles).
void WriteCartridge(int32_t address, uint8_t value, int32_t cycle);
void PlaceProgramRom(int32_t romOffset, std::span<const uint8_t> bytes);
void PlaceCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes);

// At a frame end: a battery file written during the frame is flushed to
// the disk, so the game's save outlives a power cut.
void EndBoardFrame();

// Makes the battery file the work RAM at $6000-$7FFF.
void UseBatteryFile();

void ResetBoard();
// The board's registers and slots as at power-on; the console's reset
// button sets them so too. The kind, sizes and arrangement from the header
// stay.
void PowerOnBoardRegisters();

}  // namespace quazmir
