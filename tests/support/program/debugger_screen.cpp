#include "support/program/debugger_screen.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/store/memory_store.h"
#include "platform/vga/display.h"
#include "program/program_state.h"
#include "toolkit/fonts.h"

namespace quazmir::test {
namespace {

// The glyphs of a font file of the program's own assets, straight into the
// font store (the header of 50 bytes skipped).
void LoadFont(int font, const std::string& fileName) {
  std::ifstream file(std::string(QUAZMIR_SOURCE_DIR) + "/assets/" + fileName, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4146u) << fileName;
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) {
      fontStore.glyphs[font][c][r] = static_cast<uint8_t>(bytes[50 + 16 * c + r]);
    }
  }
}

std::vector<int> Pixels(const ScreenArea& area) {
  std::vector<int> pixels;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) pixels.push_back(GetPixel(x, y));
  }
  return pixels;
}

}  // namespace

void DebuggerScreenTest::SetUp() {
  QuazmirTest::SetUp();
  LoadFont(0, "FONT0000.DSF");
  LoadFont(1, "FONT0001.DSF");
  SetVideoMode(VideoMode::Vga640x480);
  ClearScreen();
}

void DebuggerScreenTest::OpenStore() { OpenStoreFiles(); }

::testing::AssertionResult AreaShows(const ScreenArea& area,
                                     const std::function<void()>& drawExpected) {
  const std::vector<int> shown = Pixels(area);
  FillBox(area.x1, area.y1, area.x2, area.y2, 13);
  drawExpected();
  const std::vector<int> expected = Pixels(area);

  // Put the shown pixels back, so that later checks see the screen as drawn.
  size_t i = 0;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) SetPixel(x, y, shown[i++]);
  }

  // Texts are drawn in colour 0 on the panel grey 13: both must be there.
  bool anyInk = false;
  bool anyGrey = false;
  for (int pixel : expected) {
    anyInk = anyInk || pixel == 0;
    anyGrey = anyGrey || pixel == 13;
  }
  if (!anyInk || !anyGrey) {
    return ::testing::AssertionFailure() << "the expected texts draw nothing on the panel grey";
  }
  i = 0;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x, ++i) {
      if (shown[i] != expected[i]) {
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") shows colour "
                                             << shown[i] << ", expected " << expected[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void Text(const char* text, int x, int y) {
  DrawText(1, text, static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
}

}  // namespace quazmir::test
