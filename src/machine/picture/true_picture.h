// The console's own picture, chosen by an option: drawn dot by dot from
// the registers as they stood when the frame began and the list of the
// changes made while it was drawn, each at its line and dot, with tall
// sprites, sprite priority, palette mirrors, the mask's columns,
// greyscale and emphasis, eight sprites a line, and the sprite-0 and
// overflow flags of $2002 raised at their dot.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/board.h"

namespace quazmir {

// The option: false draws the designed picture, which stays the default.
extern bool truePicture;

// How many changes one frame's list holds; later ones overwrite the last
// entry, so the bottom band shows the registers as they ended.
constexpr int kMaxPictureChanges = 128;
constexpr int kBoardSlotCount = kPatternSlots;  // BoardState::patternOffset

// What a change does beyond setting the registers it holds: a $2006
// pair's second write sets v whole, a $2007 access steps v (and may write
// a palette entry).
enum class PictureChangeKind : uint8_t { Registers, SetsV, StepsV };
constexpr int16_t kNoPaletteWrite = -1;
constexpr int kPaletteEntries = 32;  // $3F00-$3F1F

// Registers as they stood: at the frame's start (entry 0 of nothing) or
// after each change. The lines count from -1, the pre-render line.
struct PictureFrameState {
  int16_t startControl;
  int16_t startMask;
  int16_t startT;
  int16_t startFineX;
  int16_t startV;
  int16_t startMirroring;
  int32_t startPatternOffsets[kBoardSlotCount];
  int16_t changeCount;
  int16_t changeLine[kMaxPictureChanges];  // the line during which the write came
  int16_t changeDot[kMaxPictureChanges];   // and its dot, DotOfCycle of the write's cycle
  int16_t changeControl[kMaxPictureChanges];
  int16_t changeMask[kMaxPictureChanges];
  int16_t changeT[kMaxPictureChanges];
  int16_t changeFineX[kMaxPictureChanges];
  int16_t changeV[kMaxPictureChanges];        // v after the write ($2006) or access ($2007)
  uint8_t changeKind[kMaxPictureChanges];     // PictureChangeKind
  int16_t changePalette[kMaxPictureChanges];  // entry * 256 + value, or kNoPaletteWrite
  int16_t changeMirroring[kMaxPictureChanges];
  int32_t changePatternOffsets[kMaxPictureChanges * kBoardSlotCount];
  uint8_t startPalette[kPaletteEntries];  // the palette as the frame began
  int32_t spriteZeroCycle;  // where $2002 bit 6 is set this frame, kNoPictureFlag if nowhere
  int32_t overflowCycle;    // where $2002 bit 5 is set this frame, kNoPictureFlag if nowhere
};
extern PictureFrameState pictureFrame;

constexpr int32_t kNoPictureFlag = 0x7FFFFFFF;
constexpr int32_t kSpriteOverflowFlag = 0x20;  // PpuState::status bit 5

// The line map of the frame: the pre-render line (-1) starts at cycle 0,
// line L at round((L + 1) * 341 / 3), three dots a cycle. With the
// console option the lines are the console frame's own: line L dot d is
// at the first count whose access comes at or after its dot.
int32_t LineStartCycle(int line);
int LineOfCycle(int32_t cycle);
// The dot of a cycle within its line, and the cycle a line's dot falls in,
// both from the line's start above.
int DotOfCycle(int32_t cycle);
constexpr int kLastPictureDot = 340;  // a line's dots are 0 to this
int32_t CycleOfDot(int line, int dot);

// The run loop's steps: at the frame's start (the pre-render line clears
// both flags and the list), at every pass (a flag whose cycle has come is
// set), and where the wait skip has to stop.
void BeginPictureFrame();
// The palette as it stands in picture memory becomes the frame's starting
// one (as the frame's start takes it).
void TakeStartPalette();
void UpdatePictureFlags();
int32_t NextPictureFlagCycle();

// The address space's writes to $2000, $2001, $2005 and $2006, after the
// registers took them; only writes before vertical blank join the list.
void RecordPictureChange(PictureChangeKind kind);
// A $2007 read or write (value -1 for a read) at the address it used,
// after the address stepped on: it steps the picture's v and may write a
// palette entry the lines below show.
void RecordPictureDataAccess(int32_t address, int16_t value);
// Where the board's bank and mirroring writes join the list: call it after
// a write that changed BoardState::mirroring or BoardState::registers.
void RecordBoardPictureChange();

// $2007's picture address as the console folds it: $3000-$3EFF repeat
// $2000-$2EFF, $3F20-$3FFF repeat $3F00-$3F1F, and the sprite palette's
// colour 0 entries are the background's.
int32_t FoldPictureAddress(int32_t address);
constexpr int32_t kPictureIsPalette = 0x3F00;  // the palette's first address

// The finished picture: per pixel the palette entry 0-31 that shows there
// (0 the backdrop; value = entry & 3), and the colour it shows: the
// palette byte as the mask's greyscale leaves it (0-63) plus 64 times the
// emphasis bits ($2001 bits 5-7) of its dot.
constexpr int kTruePictureWidth = 256;
constexpr int kTruePictureHeight = 240;
struct TruePicture {
  std::array<std::array<uint8_t, kTruePictureWidth>, kTruePictureHeight> entries;
  std::array<std::array<uint16_t, kTruePictureWidth>, kTruePictureHeight> colours;
};
void BuildTruePicture(TruePicture& picture);

// The console colour (0-63) a picture colour is shown as: the colour
// itself without emphasis, else the nearest console colour to it with
// the emphasis applied.
uint8_t EmphasisedColour(uint16_t colour);

void ResetTruePicture();  // the option off, the list empty

}  // namespace quazmir
