// What the board kinds share: the wirings by kind, and the steps each of
// them is built from (a switched bank's slots pointed, the work RAM, a
// register load that counts as a change).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/board/board.h"

namespace quazmir {

extern const BoardWiring kFixedWiring;
extern const BoardWiring kMmc1Wiring;
extern const BoardWiring kUxromWiring;
extern const BoardWiring kCnromWiring;
extern const BoardWiring kAxromWiring;
extern const BoardWiring kBnromWiring;
extern const BoardWiring kGxromWiring;
extern const BoardWiring kMmc3Wiring;

// MMC3's own parts of the board's steps.
bool RevisionAOf(const CartridgeHeader& header);
std::vector<std::string> Mmc3Assumptions(const CartridgeHeader& header);
std::string Mmc3Problem(const BoardState& candidate);
void BeginLineCounterFrame();

// Points the program slots of a switched bank of bankSize bytes (a
// multiple of 8 KB) from a processor address on: bank numbers wrap to the
// ROM's size, and a ROM smaller than the bank repeats inside it.
void PointProgramBank(int32_t address, int32_t bank, int32_t bankSize);
// Points the $6000-$7FFF slot at the work RAM when the board has it and it
// is on, else at nothing.
void PointWorkRam(bool enabled);
// Points the pattern slots of a switched bank of bankSize bytes (a multiple
// of 1 KB) from a picture address on: character ROM from offset 16384 on a
// board that switches it, else the first 8 KB of picture memory.
void PointCharacterBank(int32_t address, int32_t bank, int32_t bankSize);

// Whole program ROM bank after bank from offset 0; character ROM where
// PointCharacterBank looks for it.
void PlaceWholeProgramRom(int32_t romOffset, std::span<const uint8_t> bytes);
void PlaceBankedCharacterRom(int32_t romOffset, std::span<const uint8_t> bytes);

// Sets a register the board's windows depend on, counting it as a change
// when the value is new.
void LoadBankRegister(int16_t& reg, int16_t value);
// Selects a name-table arrangement, counting it as a change when new.
void SelectMirroring(int16_t mirroring);

void NoPowerOnState();

}  // namespace quazmir
