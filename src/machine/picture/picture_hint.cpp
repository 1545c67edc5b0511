#include "machine/picture/picture_hint.h"

#include "machine/clock/clock_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"

namespace quazmir {

PictureHint pictureHint;

namespace {

constexpr int32_t kTallSpritesBit = 0x20;  // $2000: 8x16 sprites
// The sprite palettes, whose first entries are $3F10, $3F14, $3F18 and
// $3F1C; each stands $10 above the background palette's.
constexpr int32_t kBackgroundPalettes = 0x3F00;
constexpr int32_t kSpritePalettes = 0x3F10;
constexpr int32_t kSpritePalettesEnd = 0x3F1F;

// Past the pre-render line and before vertical blank: the lines the
// console draws while the game runs.
bool InVisibleLines() { return ppu.inVblank == 0 && machineClock.cycles >= LineStartCycle(0); }

}  // namespace

void NoteControlWrite(int32_t value) {
  if ((value & kTallSpritesBit) != 0) pictureHint.noticed = true;
}

void NoteScrollOrBankWrite() {
  if (InVisibleLines()) pictureHint.noticed = true;
}

void NotePaletteWrite(int32_t address, uint8_t value) {
  if ((address & 3) != 0) return;
  if (address >= kBackgroundPalettes && address < kSpritePalettes) {
    pictureHint.backgroundFirsts[(address - kBackgroundPalettes) / 4] = value;
    return;
  }
  if (pictureHint.noticed || address < kSpritePalettes || address > kSpritePalettesEnd) return;
  const int16_t background = pictureHint.backgroundFirsts[(address - kSpritePalettes) / 4];
  if (background >= 0 && background != value) pictureHint.noticed = true;
}

bool TakePictureHint() {
  if (!pictureHint.noticed || pictureHint.told) return false;
  pictureHint.told = true;
  return true;
}

void ForgetPictureHintPalette() {
  for (int16_t& first : pictureHint.backgroundFirsts) first = -1;
}

void ResetPictureHint() {
  pictureHint = {};
  ForgetPictureHintPalette();
}

}  // namespace quazmir
