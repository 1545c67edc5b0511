// Draws one frame of the console picture from the store files, or the grey
// preview on the debugger screen.
#pragma once

#include <cstdint>

namespace quazmir {

// A grey copy of the picture on the 640x480 screen: its top-left corner, the
// colour of its empty box, and the colour of pixel value 0 (values 1 to 3
// take the next three colours).
struct PreviewTarget {
  int16_t left;
  int16_t top;
  int16_t background;
  int16_t firstGrey;
};

// The frame onto the drawing page, or onto the console page at the segment
// given (kPage0Segment or kPage1Segment).
void RenderConsoleFrame();
void RenderConsoleFrame(uint16_t page);
// The console's own picture of the frame just drawn (the true-picture
// option), onto the drawing page or the page given.
void RenderTrueConsoleFrame();
void RenderTrueConsoleFrame(uint16_t page);
void FlipPages();
void RenderPreview(const PreviewTarget& preview);
// One name table on the console screen's drawing page (RenderPreview draws
// its own through the same steps, on its preview).
void DrawNameTable(int32_t base, int16_t offsetX, int16_t offsetY);

}  // namespace quazmir
