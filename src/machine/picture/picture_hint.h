// What the designed picture cannot show, noticed while a game is drawn with
// it: 8x16 sprites, a scroll or bank write during the visible lines, and a
// sprite palette's first entry written apart from the background's (the
// console shows the backdrop there). The program tells the player once a
// run that the console's own picture draws the game better.
#pragma once

#include <cstdint>

namespace quazmir {

struct PictureHint {
  bool noticed;  // the game has done one of those things
  bool told;     // the player has been told, once a run
  // The values last written to $3F00, $3F04, $3F08 and $3F0C, -1 while
  // unknown: kept here so that the hint adds no read to the store's.
  int16_t backgroundFirsts[4];
};
extern PictureHint pictureHint;

// From the processor's writes, while the designed picture is drawn.
void NoteControlWrite(int32_t value);
void NoteScrollOrBankWrite();
// A write of value to the picture-memory address (the palette's $3F00-$3FFF
// matter): in the designed picture $3F10, $3F14, $3F18 and $3F1C are bytes
// of their own, which a game expects to be $3F00, $3F04, $3F08 and $3F0C.
void NotePaletteWrite(int32_t address, uint8_t value);

// Whether the player is to be told now: noticed and not yet told; marks it
// told.
bool TakePictureHint();

void ResetPictureHint();
// After a load: the background palette's entries are the loaded machine's,
// unknown until the game writes them again.
void ForgetPictureHintPalette();

}  // namespace quazmir
