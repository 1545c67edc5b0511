// The console's own picture, chosen by an option: drawn line by line from
// the registers as they stood when the frame began and the list of the
// changes made while it was drawn, with tall sprites, sprite priority,
// palette mirrors, the mask's columns, eight sprites a line, and the
// sprite-0 and overflow flags of $2002 raised at their line.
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
  int16_t changeControl[kMaxPictureChanges];
  int16_t changeMask[kMaxPictureChanges];
  int16_t changeT[kMaxPictureChanges];
  int16_t changeFineX[kMaxPictureChanges];
  int16_t changeV[kMaxPictureChanges];   // v after the write, when changeSetsV
  bool changeSetsV[kMaxPictureChanges];  // the second write of a $2006 pair
  int16_t changeMirroring[kMaxPictureChanges];
  int32_t changePatternOffsets[kMaxPictureChanges * kBoardSlotCount];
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
// The count where a dot of a line comes.
int32_t LineDotCycle(int line, int dot);

// The run loop's steps: at the frame's start (the pre-render line clears
// both flags and the list), at every pass (a flag whose cycle has come is
// set), and where the wait skip has to stop.
void BeginPictureFrame();
void UpdatePictureFlags();
int32_t NextPictureFlagCycle();

// The address space's writes to $2000, $2001, $2005 and $2006, after the
// registers took them; only writes before vertical blank join the list.
void RecordPictureChange(bool setsV);
// Where the board's bank and mirroring writes join the list: call it after
// a write that changed BoardState::mirroring or BoardState::registers.
void RecordBoardPictureChange();

// $2007's picture address as the console folds it: $3000-$3EFF repeat
// $2000-$2EFF, $3F20-$3FFF repeat $3F00-$3F1F, and the sprite palette's
// colour 0 entries are the background's.
int32_t FoldPictureAddress(int32_t address);

// The finished picture: per pixel the palette entry 0-31 that shows there
// (0 the backdrop; value = entry & 3), and the 32 palette bytes.
constexpr int kTruePictureWidth = 256;
constexpr int kTruePictureHeight = 240;
struct TruePicture {
  std::array<std::array<uint8_t, kTruePictureWidth>, kTruePictureHeight> entries;
  std::array<uint8_t, 32> palette;
};
void BuildTruePicture(TruePicture& picture);

void ResetTruePicture();  // the option off, the list empty

}  // namespace quazmir
