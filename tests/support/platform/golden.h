// Golden images: compares a picture with tests/golden/NAME.png. When the
// reference is missing it is written and the check fails (look at it, then
// commit it); on a mismatch NAME-ACTUAL.png is written beside it and the
// first differing pixel is reported.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/vga/display.h"

namespace quazmir::test {

::testing::AssertionResult MatchesGolden(const ShownPicture& picture, const std::string& name);

// Reads an RGB PNG (any PNG is converted to 8-bit RGB); false on failure.
bool LoadPng(const std::string& path, ShownPicture& picture);
bool WritePng(const std::string& path, const ShownPicture& picture);

// The RGB of one pixel of a picture.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb PixelAt(const ShownPicture& picture, int x, int y);

}  // namespace quazmir::test
