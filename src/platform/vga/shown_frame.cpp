/*
 * Turns captured DAC entries into 32-bit pixels and tells whether the picture changed. Update
 * captures into taken_, refreshes the colour table, then swaps the capture into shown_ if dots or
 * colours differ. Convert reads just shown_ and table_, so an Update or CopyPicture must come
 * first.
 */
#include "platform/vga/shown_frame.h"

#include <algorithm>
#include <cstring>

namespace quazmir {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBlack = kOpaque;

}  // namespace

// True when the palette differs from the one the table was built from.
bool ShownFrame::BuildTable() {
  uint8_t colours[kDacEntryCount][3];
  ShownColours(colours);
  // colours_ starts zeroed, so without known_ an all-black palette would match a table never
  // filled, leaving its pixels with zero alpha.
  if (known_ && std::memcmp(colours, colours_, sizeof colours) == 0) return false;
  std::memcpy(colours_, colours, sizeof colours);
  for (int entry = 0; entry < kDacEntryCount; ++entry) {
    // Red 255, green 85, blue 85 gives 0xFFFF5555.
    table_[entry] = kOpaque | (uint32_t{colours[entry][0]} << 16) |
                    (uint32_t{colours[entry][1]} << 8) | colours[entry][2];
  }
  ++tableBuilds_;
  return true;
}

void ShownFrame::Convert(uint32_t* pixels, int pitch) const {
  const int width = shown_.width;
  for (int y = 0; y < shown_.height; ++y) {
    const uint8_t* dots = &shown_.entries[static_cast<size_t>(y) * width];
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    if (y >= shown_.shownHeight) {
      std::fill_n(row, width, kBlack);
      continue;
    }
    // Most modes show each row twice: a line like the one above is copied.
    if (y > 0 && std::equal(dots, dots + width, dots - width)) {
      std::copy_n(row - pitch, width, row);
      continue;
    }
    for (int x = 0; x < shown_.shownWidth; ++x) row[x] = table_[dots[x]];
    // The margin holds entry 0, which the palette may colour, so black is written without the
    // table.
    std::fill(row + shown_.shownWidth, row + width, kBlack);
  }
}

bool ShownFrame::Update() {
  CaptureShownEntries(taken_);
  const bool newColours = BuildTable();
  const bool sameDots = known_ && taken_.width == shown_.width && taken_.height == shown_.height &&
                        taken_.shownWidth == shown_.shownWidth &&
                        taken_.shownHeight == shown_.shownHeight &&
                        taken_.entries == shown_.entries;
  // Set after BuildTable and the compare, since both need the old value.
  known_ = true;
  if (sameDots && !newColours) return false;
  // Swapping avoids copying the dots and leaves the old buffer for the next capture.
  std::swap(taken_, shown_);
  ++changes_;
  return true;
}

void ShownFrame::Forget() { known_ = false; }

void ShownFrame::CopyPicture(const ShownFrame& frame) {
  shown_.width = frame.shown_.width;
  shown_.height = frame.shown_.height;
  shown_.shownWidth = frame.shown_.shownWidth;
  shown_.shownHeight = frame.shown_.shownHeight;
  shown_.entries.assign(frame.shown_.entries.begin(), frame.shown_.entries.end());
  // The colours go with the table, as BuildTable compares against them to decide whether table_ is
  // still right.
  std::memcpy(colours_, frame.colours_, sizeof colours_);
  std::memcpy(table_, frame.table_, sizeof table_);
  known_ = frame.known_;
}

}  // namespace quazmir
