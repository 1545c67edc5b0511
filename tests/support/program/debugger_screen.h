// What the debugger tests share: a fixture with the fonts the screen needs,
// and a check of a screen area against texts drawn on a freshly cleared
// copy of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "support/platform/fixture.h"

namespace quazmir::test {

struct ScreenArea {
  int x1, y1, x2, y2;  // inclusive
};

class DebuggerScreenTest : public QuazmirTest {
 protected:
  void SetUp() override;
  // Opens the four store files in the temporary drive C.
  void OpenStore();
};

// Compares the area as it is shown with the same area filled with the panel
// colour 13 and then drawn by drawExpected; the area is restored afterwards.
// Fails also when the expected area lacks either ink of colour 0 or the
// grey, so that a check can never pass on two empty areas.
::testing::AssertionResult AreaShows(const ScreenArea& area,
                                     const std::function<void()>& drawExpected);

// Font 1, colour 0: the way every label and value of the debugger is drawn.
void Text(const char* text, int x, int y);

}  // namespace quazmir::test
