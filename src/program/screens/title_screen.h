#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// The title screen's cartridge name field: where it stands and its cells.
constexpr int16_t kNameFieldX = 80;
constexpr int16_t kNameFieldY = 272;
constexpr int16_t kNameFieldCells = 60;

void DrawTitleScreen();
// Shows a name in the field as if typed, for half a second, so that it can
// be read before the loading replaces it (a name given on the command line
// or dropped on the window).
void ShowCartridgeName(const std::string& name);
void DrawProgressTrack();
void DrawControlsScreen();

}  // namespace quazmir
