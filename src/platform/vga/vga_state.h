// The virtual VGA adapter's state, shared by the register groups of the
// platform layer (sequencer, CRTC, DAC, mode sets, drawing, text output,
// scan-out). Nothing outside src/platform/vga/ includes this header; the
// program sees only display.h.
#pragma once

#include <cstdint>

#include "platform/vga/display.h"

namespace quazmir::vga {

constexpr int kPlaneCount = 4;
constexpr int kPlaneSize = 65536;
constexpr int kSequencerCount = 5;
constexpr int kCrtcCount = 25;
constexpr int kDacEntries = kDacEntryCount;

// The 640x480 16-colour screen: one bit of each plane per pixel.
constexpr int kScreenBytesPerRow = kScreenWidth / 8;
// Text cells: 8x16 glyphs, 80 columns, 30 rows there and 25 in text mode.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kTextColumns = 80;
constexpr int kGraphicsTextRows = 30;
constexpr int kTextModeRows = 25;

// How the attribute stage turns fetched plane bytes into dots: on the real
// adapter this sits in the graphics controller and attribute controller,
// which the program never programs itself, so the mode set chooses it.
enum class PixelFormat {
  Text,            // plane 0 character, plane 1 attribute, 8x16 glyph cells
  Planar16,        // one bit of each plane per dot, 8 dots per character clock
  PackedColour256  // one byte of each plane per pixel, 4 pixels per clock
};

// The memory window the processor sees (graphics controller register 6).
struct MemoryWindow {
  uint16_t segment;  // A000h for graphics, B800h for text
  int32_t size;      // bytes reachable from that segment
};

struct VgaState {
  VideoMode mode;
  PixelFormat format;
  MemoryWindow window;
  uint8_t planes[kPlaneCount][kPlaneSize];

  uint8_t miscOutput;
  uint8_t sequencerIndex;
  uint8_t sequencer[kSequencerCount];
  uint8_t crtcIndex;
  uint8_t crtc[kCrtcCount];
  int64_t pageFlips;  // writes of CRTC index 0Ch
  uint64_t changes;   // steps that may have altered the picture
  // The plane offsets the scan-out reads, worked out again after any CRTC
  // write or mode set (shownSpanKnown false).
  bool shownSpanKnown;
  bool shownEverywhere;  // addressing that reaches all over the planes
  int32_t shownFirst;    // [shownFirst, shownEnd), and [0, splitEnd) below
  int32_t shownEnd;      // the line compare
  int32_t splitEnd;

  uint8_t dac[kDacEntries][3];
  uint8_t dacWriteIndex;
  uint8_t dacReadIndex;
  int dacWriteComponent;  // 0 red, 1 green, 2 blue: the next one written
  int dacReadComponent;
  uint8_t dacPending[3];  // an entry changes only when its blue arrives

  // Text output at a cursor, on the 640x480 screen or in text mode.
  int cursorRow;
  int cursorColumn;  // may be one past the last column: wrap pending
  int textColour;
  // The characters printed on the 640x480 screen, for TextRow.
  uint8_t screenText[kGraphicsTextRows][kTextColumns];
};

extern VgaState state;

inline void NoteChange() { ++state.changes; }

inline bool On640x480() { return state.mode == VideoMode::Vga640x480; }
// Rows of text cells on the current screen.
inline int TextRows() { return On640x480() ? kGraphicsTextRows : kTextModeRows; }

// Whether a byte at this plane offset is part of the shown picture, so that
// drawing elsewhere (the hidden page) leaves the change count alone.
bool ShowsPlaneOffset(int32_t offset);

// Sequencer (vga_sequencer.cpp).
void WriteSequencer(uint8_t value);
uint8_t ReadSequencer();
// Returns the plane offset written, -1 when the map mask enabled no plane.
int32_t WriteVideoMemory(int32_t address, uint8_t value);

// CRTC (vga_crtc.cpp).
void WriteCrtc(uint8_t value);
uint8_t ReadCrtc();

// DAC (vga_dac.cpp).
void WriteDacData(uint8_t value);
uint8_t ReadDacData();
void LoadDefaultPalette();   // the 256 colours a 256-colour mode set loads
void LoadStandardColours();  // the 16 colours of entries 0 to 15
uint8_t WidenDacComponent(uint8_t value);

// Mode sets (vga_modes.cpp).
void LoadModeRegisters(VideoMode mode);

// Text output (vga_text.cpp).
constexpr uint8_t kTextAttributeDefault = 0x07;  // grey on black
// Every cell of the text mode a blank in the default attribute.
void ClearTextCells();

}  // namespace quazmir::vga
