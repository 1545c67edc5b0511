// What the interface toolkit's tests share: a 640x480 screen with the
// interface palette, the program's fonts, scripted keys and a few ways of
// looking at the screen.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/host/host.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/scripted_host.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir::test {

class UiTest : public QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    SetVideoMode(VideoMode::Vga640x480);
    SetInterfacePalette();
    InstallErrorHandler(&UiTest::RecordError);
    errors().clear();
  }
  void TearDown() override {
    SetHost(nullptr);
    QuazmirTest::TearDown();
  }

  static std::vector<int16_t>& errors() {
    static std::vector<int16_t> codes;
    return codes;
  }
  static void RecordError(int16_t code) { errors().push_back(code); }

  // Both font files of the program, loaded the way the set-up loads them.
  void LoadProgramFonts() {
    CopyCompanion("FONT0000.DSF");
    CopyCompanion("FONT0001.DSF");
    ASSERT_TRUE(OpenFile(kFont0Handle, "FONT0000.DSF", FileMode::Binary));
    ASSERT_TRUE(OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary));
    LoadFontGlyphs();
    CloseFile(kFont0Handle);
    CloseFile(kFont1Handle);
  }
  void CopyCompanion(const std::string& name) {
    std::filesystem::copy_file(std::string(QUAZMIR_SOURCE_DIR) + "/assets/" + name, DrivePath(name),
                               std::filesystem::copy_options::overwrite_existing);
  }

  static std::vector<int> Screen() {
    std::vector<int> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = GetPixel(x, y);
    }
    return pixels;
  }
  // The pixels where two screens differ.
  static int CountDifferences(const std::vector<int>& a, const std::vector<int>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
  }
  static int CountColour(int colour, int x1, int y1, int x2, int y2) {
    return test::CountColour(colour, x1, y1, x2, y2);
  }
  struct Colour {
    int r, g, b;
    bool operator==(const Colour&) const = default;
  };
  static Colour Palette(int entry) {
    return {DacComponent(entry, 0), DacComponent(entry, 1), DacComponent(entry, 2)};
  }

  // Checks that the cells of a text show its glyphs: ink pixels in `colour`,
  // every other pixel of the cell as `background` gives it.
  template <typename Background>
  static ::testing::AssertionResult ShowsText(int font, const std::string& text, int x, int y,
                                              int colour, Background background) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* glyph = fontStore.glyphs[font][static_cast<uint8_t>(text[i])];
      for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 8; ++c) {
          const int px = x + 8 * static_cast<int>(i) + c;
          const int want = (glyph[r] & (0x80 >> c)) ? colour : background(px, y + r);
          if (GetPixel(px, y + r) != want) {
            return ::testing::AssertionFailure()
                   << "text \"" << text << "\": pixel (" << px << ", " << y + r << ") is "
                   << GetPixel(px, y + r) << ", expected " << want;
          }
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult ShowsText(int font, const std::string& text, int x, int y,
                                              int colour, int background) {
    return ShowsText(font, text, x, y, colour, [background](int, int) { return background; });
  }
};

}  // namespace quazmir::test
