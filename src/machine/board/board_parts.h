// What the board kinds share: the wirings by kind, and the steps each of
// them is built from (a switched bank placed in its file, the work RAM, a
// register load that counts as a change).
#pragma once

#include <cstdint>
#include <span>

#include "machine/board/board.h"

namespace quazmir {

extern const BoardWiring kFixedWiring;
extern const BoardWiring kMmc1Wiring;
extern const BoardWiring kUxromWiring;
extern const BoardWiring kCnromWiring;
extern const BoardWiring kAxromWiring;
extern const BoardWiring kBnromWiring;
extern const BoardWiring kGxromWiring;

constexpr int32_t kAddressEnd = 0x10000;  // one past the processor's last address

// The program ROM byte of a processor address in a switched bank of
// bankSize bytes (a power of two): bank numbers wrap to the ROM's size, and
// the run ends with the bank.
CartridgeSpot ProgramBankSpot(int32_t address, int32_t bank, int32_t bankSize);
// $6000-$7FFF: the work RAM when the board has it and it is on.
CartridgeSpot WorkRamSpot(int32_t address, bool enabled);
// The character memory byte of a picture address in a switched bank of
// bankSize bytes: character ROM from offset 16384 on a board that switches
// it, else the first 8 KB of picture memory.
StoreSpot CharacterBankSpot(int32_t address, int32_t bank, int32_t bankSize);

// Whole program ROM bank after bank from offset 0; character ROM where
// CharacterBankSpot looks for it.
void PlaceWholeProgramRom(int32_t romOffset, std::span<const uint8_t> bytes);
void PlaceBankedCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes);

// Sets a register the board's windows depend on, counting it as a change
// when the value is new.
void LoadBankRegister(int16_t& reg, int16_t value);
// Selects a name-table arrangement, counting it as a change when new.
void SelectMirroring(int16_t mirroring);

void NoPowerOnState();

}  // namespace quazmir
