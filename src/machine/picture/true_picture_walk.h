// The walk of one frame of the console's own picture, private to the
// picture's files: it draws the picture, or looks ahead only for the
// dots where the two flags of $2002 come.
#pragma once

#include <cstdint>

namespace quazmir {

// Which flags are still to be found, and where they were found
// (kNoPictureFlag where not).
struct PictureFlagSearch {
  bool wantHit;
  bool wantOverflow;
  int32_t hitCycle;
  int32_t overflowCycle;
};
void SearchPictureFlags(PictureFlagSearch& search);

}  // namespace quazmir
