// The shown picture as a window's texture wants it: 32-bit pixels
// (0xFFRRGGBB), converted from the display's DAC entries through a colour
// table. The table is built again only when the palette has changed, and
// the pixels only when the dots or the colours differ from the last ones, so
// a game that draws the same picture frame after frame costs one capture and
// one compare a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace quazmir {

class ShownFrame {
 public:
  // Takes the picture the display shows now; true when the pixels have
  // changed since the last call (and on the first call).
  bool Update();
  // The next Update converts whatever it finds.
  void Forget();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint32_t* Pixels() const { return pixels_.data(); }
  // How often the pixels were converted and the colour table built.
  int64_t Conversions() const { return conversions_; }
  int64_t TableBuilds() const { return tableBuilds_; }

 private:
  bool BuildTable();
  void Convert();

  ShownEntries taken_;  // the capture being looked at
  ShownEntries shown_;  // the capture the pixels were made from
  uint8_t colours_[kDacEntryCount][3] = {};
  uint32_t table_[kDacEntryCount] = {};
  bool known_ = false;  // shown_ and the table are valid
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  int64_t conversions_ = 0;
  int64_t tableBuilds_ = 0;
};

}  // namespace quazmir
