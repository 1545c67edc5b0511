#include "platform/vga/shown_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

void LoadDacEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  OutPort(0x3C8, entry);
  OutPort(0x3C9, red);
  OutPort(0x3C9, green);
  OutPort(0x3C9, blue);
}

// Mode 13h as set: 320x200 chained, so the 640x480 picture has 80 black
// lines below the display; a few dots of distinct colours on top.
void DrawTestPicture() {
  SetVideoMode(VideoMode::Mode13h);
  LoadDacEntry(0, 1, 2, 3);  // a background that is not black
  LoadDacEntry(7, 63, 20, 5);
  LoadDacEntry(9, 2, 40, 60);
  PokeVideo(0xA000, 0, 7);
  PokeVideo(0xA000, 321, 9);
  PokeVideo(0xA000, 63999, 7);
}

// The frame converted into memory whose rows are wider than the picture
// (as a texture's may be) is the shown picture's RGB, dot for dot, border
// included, and leaves the padding alone.
void ExpectPixelsMatchThePicture(const ShownFrame& frame) {
  const ShownPicture picture = CaptureShownPicture();
  ASSERT_EQ(frame.Width(), picture.width);
  ASSERT_EQ(frame.Height(), picture.height);
  constexpr uint32_t kPadding = 0x12345678u;
  const int pitch = picture.width + 3;
  std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * picture.height, kPadding);
  frame.Convert(pixels.data(), pitch);
  int differing = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < pitch; ++x) {
      uint32_t expected = kPadding;
      if (x < picture.width) {
        const uint8_t* rgb = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
        expected = 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
      }
      const uint32_t actual = pixels[static_cast<size_t>(y) * pitch + x];
      if (actual != expected && differing++ == 0) {
        ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << actual
                      << " for " << expected;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

using ShownFrameTest = test::QuazmirTest;

// The copy the window's thread converts (CopyPicture) too, reused from one
// mode's picture to the next.
TEST_F(ShownFrameTest, ThePixelsAreTheShownPictureInEveryMode) {
  ShownFrame frame;
  ShownFrame copy;
  DrawTestPicture();
  ASSERT_TRUE(frame.Update());
  ExpectPixelsMatchThePicture(frame);  // 80 lines below the display: black
  copy.CopyPicture(frame);
  ExpectPixelsMatchThePicture(copy);
  SetVideoMode(VideoMode::Vga640x480);
  FillBox(10, 10, 20, 20, 4);
  ASSERT_TRUE(frame.Update());
  ExpectPixelsMatchThePicture(frame);
  copy.CopyPicture(frame);
  ExpectPixelsMatchThePicture(copy);
  SetVideoMode(VideoMode::Text80x25);
  PrintText("QUAZMIR");
  ASSERT_TRUE(frame.Update());
  ExpectPixelsMatchThePicture(frame);
  copy.CopyPicture(frame);
  ExpectPixelsMatchThePicture(copy);
}

// Each row: a step after the first picture, whether the picture counts as
// changed (and so is converted and uploaded), and whether the colour table
// is built again.
TEST_F(ShownFrameTest, OnlyNewDotsOrColoursCountAsAChangeAndOnlyANewPaletteRebuildsTheTable) {
  struct Step {
    const char* name;
    void (*change)();
    bool changed;
    bool tableBuilt;
  };
  const Step steps[] = {
      {"nothing", [] {}, false, false},
      {"the same byte written again", [] { PokeVideo(0xA000, 0, 7); }, false, false},
      {"a dot", [] { PokeVideo(0xA000, 5, 9); }, true, false},
      {"an unused DAC entry", [] { LoadDacEntry(200, 1, 1, 1); }, true, true},
      {"a shown DAC entry", [] { LoadDacEntry(9, 0, 0, 0); }, true, true},
      {"the same DAC entry again", [] { LoadDacEntry(9, 0, 0, 0); }, false, false},
      {"the screen off",
       [] {
         OutPort(0x3C4, 0x01);
         OutPort(0x3C5, 0x21);
       },
       true, false},
  };
  ShownFrame frame;
  DrawTestPicture();
  ASSERT_TRUE(frame.Update());
  for (const Step& step : steps) {
    const int64_t changes = frame.Changes();
    const int64_t builds = frame.TableBuilds();
    step.change();
    EXPECT_EQ(frame.Update(), step.changed) << step.name;
    EXPECT_EQ(frame.Changes() - changes, step.changed ? 1 : 0) << step.name;
    EXPECT_EQ(frame.TableBuilds() - builds, step.tableBuilt ? 1 : 0) << step.name;
    ExpectPixelsMatchThePicture(frame);
  }
  frame.Forget();
  EXPECT_TRUE(frame.Update());
}

}  // namespace
}  // namespace quazmir
