/*
 * Update captures the display into a spare buffer, compares dots and palette with the previous
 * ones, and converts only on a difference. The colour table must be current before Convert runs,
 * since each dot is looked up in it.
 */
#include "platform/shown_frame.h"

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
  if (known_ && std::memcmp(colours, colours_, sizeof colours) == 0) return false;
  std::memcpy(colours_, colours, sizeof colours);
  for (int entry = 0; entry < kDacEntryCount; ++entry) {
    table_[entry] = kOpaque | (uint32_t{colours[entry][0]} << 16) |
                    (uint32_t{colours[entry][1]} << 8) | colours[entry][2];
  }
  ++tableBuilds_;
  return true;
}

void ShownFrame::Convert() {
  width_ = shown_.width;
  height_ = shown_.height;
  // Starting from black leaves the dots past the shown area black, and the whole picture when the
  // screen is off.
  pixels_.assign(static_cast<size_t>(width_) * height_, kBlack);
  for (int y = 0; y < shown_.shownHeight; ++y) {
    const uint8_t* dots = &shown_.entries[static_cast<size_t>(y) * width_];
    uint32_t* pixels = &pixels_[static_cast<size_t>(y) * width_];
    for (int x = 0; x < shown_.shownWidth; ++x) pixels[x] = table_[dots[x]];
  }
  ++conversions_;
}

bool ShownFrame::Update() {
  CaptureShownEntries(taken_);
  // This must come before known_ is set: a false known_ is what forces a rebuild after Forget.
  const bool newColours = BuildTable();
  const bool sameDots = known_ && taken_.width == shown_.width && taken_.height == shown_.height &&
                        taken_.shownWidth == shown_.shownWidth &&
                        taken_.shownHeight == shown_.shownHeight &&
                        taken_.entries == shown_.entries;
  known_ = true;
  if (sameDots && !newColours) return false;
  // Convert reads shown_, so the swap comes first; the old buffer serves the next capture.
  std::swap(taken_, shown_);
  Convert();
  return true;
}

void ShownFrame::Forget() { known_ = false; }

}  // namespace quazmir
