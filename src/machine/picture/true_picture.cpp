// The console's own picture: the line map, the list of the changes made
// while a frame is drawn, and the two flags of $2002 the walk of that list
// finds ahead of time, so the run loop and a $2002 read can raise them at
// their cycle.
#include "machine/picture/true_picture.h"

#include <algorithm>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture_walk.h"
#include "machine/store/memory_store.h"

namespace quazmir {

bool truePicture;
PictureFrameState pictureFrame;

namespace {

static_assert(kDotsPerLine == kLastPictureDot + 1);
constexpr int32_t kRenderingBits = 0x18;  // $2001's background and sprites

// Finds where this frame's flags are set, from the list so far and the
// registers as they now stand for the lines below.
void FindFlagCycles() {
  PictureFlagSearch search{(ppu.status & kSpriteZeroFlag) == 0,
                           (ppu.status & kSpriteOverflowFlag) == 0, kNoPictureFlag, kNoPictureFlag};
  SearchPictureFlags(search);
  pictureFrame.spriteZeroCycle = search.hitCycle;
  pictureFrame.overflowCycle = search.overflowCycle;
}

// The registers as they stand now, as the fields of one change or of the
// frame's start.
void TakeRegisters(int16_t& control, int16_t& mask, int16_t& t, int16_t& fineX, int16_t& mirroring,
                   int32_t* patternOffsets) {
  control = static_cast<int16_t>(ppu.control);
  mask = static_cast<int16_t>(ppu.mask);
  t = ppu.t;
  fineX = ppu.fineX;
  mirroring = board.mirroring;
  std::copy(std::begin(board.patternOffset), std::end(board.patternOffset), patternOffsets);
}

// A new entry of the list, at the cycle's line and dot, holding the
// registers as they now stand; the last entry once the list is full.
int AddChange(PictureChangeKind kind) {
  PictureFrameState& frame = pictureFrame;
  const int k = std::min<int>(frame.changeCount, kMaxPictureChanges - 1);
  frame.changeCount = static_cast<int16_t>(k + 1);
  frame.changeLine[k] = static_cast<int16_t>(LineOfCycle(machineClock.cycles));
  frame.changeDot[k] = static_cast<int16_t>(DotOfCycle(machineClock.cycles));
  TakeRegisters(frame.changeControl[k], frame.changeMask[k], frame.changeT[k], frame.changeFineX[k],
                frame.changeMirroring[k], &frame.changePatternOffsets[k * kBoardSlotCount]);
  frame.changeKind[k] = static_cast<uint8_t>(kind);
  frame.changeV[k] = ppu.v;
  frame.changePalette[k] = kNoPaletteWrite;
  return k;
}

}  // namespace

int32_t LineStartCycle(int line) {
  if (trueConsole) return CycleOfDot(line, 0);
  return ((line + 1) * kDotsPerLine + 1) / 3;
}

int LineOfCycle(int32_t cycle) {
  if (trueConsole) return FrameDotOfCycles(cycle) / kDotsPerLine - 1;
  int line = static_cast<int>(3 * cycle / kDotsPerLine) - 1;
  while (LineStartCycle(line + 1) <= cycle) ++line;
  while (line > -1 && LineStartCycle(line) > cycle) --line;
  return line;
}

int DotOfCycle(int32_t cycle) {
  if (trueConsole) return FrameDotOfCycles(cycle) - (LineOfCycle(cycle) + 1) * kDotsPerLine;
  return 3 * (cycle - LineStartCycle(LineOfCycle(cycle)));
}

int32_t CycleOfDot(int line, int dot) {
  if (trueConsole) return CyclesOfFrameDot((line + 1) * kDotsPerLine + dot);
  return LineStartCycle(line) + dot / 3;
}

void TakeStartPalette() {
  ReadStore(StoreFile::PictureMemory, kPictureIsPalette, pictureFrame.startPalette);
}

void BeginPictureFrame() {
  PictureFrameState& frame = pictureFrame;
  TakeRegisters(frame.startControl, frame.startMask, frame.startT, frame.startFineX,
                frame.startMirroring, frame.startPatternOffsets);
  frame.startV = ppu.v;
  frame.changeCount = 0;
  TakeStartPalette();
  ppu.status &= ~(kSpriteZeroFlag | kSpriteOverflowFlag);
  FindFlagCycles();
}

void UpdatePictureFlags() {
  PictureFrameState& frame = pictureFrame;
  if (machineClock.cycles >= frame.spriteZeroCycle) {
    ppu.status |= kSpriteZeroFlag;
    frame.spriteZeroCycle = kNoPictureFlag;
  }
  if (machineClock.cycles >= frame.overflowCycle) {
    ppu.status |= kSpriteOverflowFlag;
    frame.overflowCycle = kNoPictureFlag;
  }
}

int32_t NextPictureFlagCycle() {
  return std::min(pictureFrame.spriteZeroCycle, pictureFrame.overflowCycle);
}

void RecordPictureChange(PictureChangeKind kind) {
  if (ppu.inVblank != 0) return;
  AddChange(kind);
  // A flag still to come may come elsewhere now.
  FindFlagCycles();
}

void RecordBoardPictureChange() {
  if (truePicture) RecordPictureChange(PictureChangeKind::Registers);
}

void RecordPictureDataAccess(int32_t address, int16_t value) {
  // The $2007 address is v itself: a frame that starts with the picture
  // off starts from where the accesses left it.
  ppu.v = static_cast<int16_t>(ppu.vramAddress & 0x3FFF);
  if (ppu.inVblank != 0) return;
  const int32_t folded = FoldPictureAddress(address & 0x3FFF);
  const bool paletteWrite = value >= 0 && folded >= kPictureIsPalette;
  PictureFrameState& frame = pictureFrame;
  const int k = AddChange(PictureChangeKind::StepsV);
  if (paletteWrite)
    frame.changePalette[k] = static_cast<int16_t>((folded & 0x1F) * 256 + (value & 0xFF));
  // With the picture off no flag can come until a mask write turns it on,
  // which looks again; a game filling memory so pays for no walks.
  if ((ppu.mask & kRenderingBits) != 0) FindFlagCycles();
}

int32_t FoldPictureAddress(int32_t address) {
  if (address >= 0x3000 && address <= 0x3EFF) return address - 0x1000;
  if (address >= 0x3F00) {
    address = 0x3F00 | (address & 0x1F);
    if ((address & 0x13) == 0x10) address &= ~0x10;  // $3F10, $3F14, $3F18, $3F1C
  }
  return address;
}

void ResetTruePicture() {
  truePicture = false;
  pictureFrame = {};
}

}  // namespace quazmir
