// Font 1 of the companion files straight into the font store, without the
// set-up's file handles, for tests that draw text on the console screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/fonts.h"

namespace quazmir::test {

inline void LoadFontOne() {
  std::ifstream file(std::string(QUAZMIR_SOURCE_DIR) + "/assets/FONT0001.DSF", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4146u);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r)
      fontStore.glyphs[1][c][r] = static_cast<uint8_t>(bytes[50 + 16 * c + r]);
  }
}

}  // namespace quazmir::test
