// The shown picture as a window's texture wants it: 32-bit pixels
// (0xFFRRGGBB), converted from the display's DAC entries through a colour
// table. The table is built again only when the palette has changed, and a
// picture counts as changed only when its dots or colours differ from the
// last one's, so a game that draws the same picture frame after frame costs
// one capture and one compare a frame, and nothing is converted.
#pragma once

#include <cstdint>

#include "platform/vga/display.h"

namespace quazmir {

class ShownFrame {
 public:
  // Takes the picture the display shows now; true when its pixels differ
  // from the last ones taken (and on the first call).
  bool Update();
  // The next Update counts as changed whatever it finds.
  void Forget();
  // The picture `frame` last took, with its colours: all that Convert needs
  // (the capture that Update compares with stays this frame's own).
  void CopyPicture(const ShownFrame& frame);

  // The picture last taken: Width() x Height() pixels written row by row,
  // `pitch` pixels apart, straight into a texture's memory.
  int Width() const { return shown_.width; }
  int Height() const { return shown_.height; }
  void Convert(uint32_t* pixels, int pitch) const;
  // How often a changed picture was taken and the colour table built.
  int64_t Changes() const { return changes_; }
  int64_t TableBuilds() const { return tableBuilds_; }

 private:
  bool BuildTable();

  ShownEntries taken_;  // the capture being looked at
  ShownEntries shown_;  // the capture the pixels were made from
  uint8_t colours_[kDacEntryCount][3] = {};
  uint32_t table_[kDacEntryCount] = {};
  bool known_ = false;  // shown_ and the table are valid
  int64_t changes_ = 0;
  int64_t tableBuilds_ = 0;
};

}  // namespace quazmir
