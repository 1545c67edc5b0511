// The 320x240 256-colour two-page console screen.
#pragma once

#include <cstdint>

namespace quazmir {

// The CRTC start address high byte that shows each page: page 1 starts
// 4F00h (20,224) bytes into the planes.
constexpr uint8_t kShowPage0 = 0;
constexpr uint8_t kShowPage1 = 79;
constexpr uint16_t kPage0Segment = 0xA000;
constexpr uint16_t kPage1Segment = kPage0Segment + kShowPage1 * 256 / 16;
static_assert(kPage1Segment == 0xA4F0);
// One row of 320 pixels of the unchained page: 80 bytes in each plane.
constexpr int kConsoleRowBytes = 80;

// 0: page 0 is drawn and page 1 shown; non-zero: the other way round.
extern int16_t backPage;
// The segment of the page being drawn.
extern uint16_t drawingPage;

struct ConsoleColour {
  uint8_t red, green, blue;  // 0..255
};
// Entries 1 to 70 (index 0 unused): console colours 00h-3Fh at 1-64, the
// program's own fill and text colours at 65-70.
extern const ConsoleColour ConsolePalette[71];

// The program's own entries of ConsolePalette.
constexpr uint8_t kFillBlack = 65;
constexpr uint8_t kFillRed = 66;
constexpr uint8_t kFillGreen = 67;
constexpr uint8_t kFillBlue = 68;
constexpr uint8_t kRateText = 69;
constexpr uint8_t kRateShadow = 70;

void EnterConsoleScreen();
void WaitRetraces(int16_t count);

void ResetConsoleScreen();

}  // namespace quazmir
