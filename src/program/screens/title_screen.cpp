// The title screen in its three stages: the title with the name prompt, the
// empty loading bar, and the keyboard controls. Each stage draws over the
// last; nothing here clears the screen.
#include "program/screens/title_screen.h"

#include <string>

#include "machine/picture/console_screen.h"
#include "platform/vga/display.h"
#include "program/program_state.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"
#include "toolkit/panels.h"
#include "toolkit/picture.h"
#include "toolkit/text_field.h"

namespace quazmir {

namespace {

constexpr int16_t kPictureColours = 11;          // the picture owns entries 0 to 11
constexpr int16_t kNamedCartridgeRetraces = 30;  // half a second

// Code page 437 pieces used by the frames and the key layouts.
constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;
constexpr char kRightArrow = 26;
constexpr char kLeftArrow = 27;
constexpr char kDoubleVertical = static_cast<char>(186);
constexpr char kDoubleTopRight = static_cast<char>(187);
constexpr char kDoubleBottomRight = static_cast<char>(188);
constexpr char kBracketRight = static_cast<char>(189);
constexpr char kSingleHorizontal = static_cast<char>(196);
constexpr char kDoubleBottomLeft = static_cast<char>(200);
constexpr char kDoubleTopLeft = static_cast<char>(201);
constexpr char kDoubleHorizontal = static_cast<char>(205);
constexpr char kBracketLeft = static_cast<char>(211);

// The title flash: each entry lights up pale, then settles to its yellow.
constexpr int32_t kFlashColour = 63 + 256 * 63 + 65536 * 56;
struct FlashEntry {
  int16_t entry;
  int32_t finalColour;  // packed R + 256 G + 65536 B
};
constexpr FlashEntry kFlashEntries[] = {{3, 14399}, {4, 16191}, {5, 16184}};

std::string Repeat(char c, int count) { return std::string(count, c); }

void DrawNameFrame() {
  DrawText(kFont1OnScreen,
           kDoubleTopLeft + (kSingleHorizontal + Repeat(' ', 7) + kSingleHorizontal) +
               Repeat(kDoubleHorizontal, 53) + kDoubleTopRight,
           64, 240, 1);
  DrawText(kFont1OnScreen, std::string(1, kDoubleVertical), 64, 256, 1);
  DrawText(kFont1OnScreen, std::string(1, kDoubleVertical), 568, 256, 1);
  DrawText(kFont1OnScreen, kDoubleVertical + Repeat(' ', 62) + kDoubleVertical, 64, 272, 1);
  DrawText(kFont1OnScreen, kDoubleBottomLeft + Repeat(kDoubleHorizontal, 62) + kDoubleBottomRight,
           64, 288, 1);
}

void FlashTitle() {
  for (const FlashEntry& flash : kFlashEntries) {
    SetPaletteEntry(flash.entry, kFlashColour);
    WaitRetraces(5);
    SetPaletteEntry(flash.entry, flash.finalColour);
  }
}

void DrawKeyLayouts() {
  DrawText(kFont1OnScreen, "Controller 1", 18, 328, 0);
  DrawText(kFont1OnScreen, std::string(1, kUpArrow), 42, 344, 0);
  DrawText(kFont1OnScreen, kLeftArrow + std::string("   ") + kRightArrow + "    V  B    N  M", 26,
           360, 0);
  DrawText(kFont1OnScreen, std::string(1, kDownArrow), 42, 376, 0);
  DrawText(kFont1OnScreen, "Controller 2", 238, 328, 0);
  DrawText(kFont1OnScreen, "W", 262, 344, 0);
  DrawText(kFont1OnScreen, "A   D    1  2    3  4", 246, 360, 0);
  DrawText(kFont1OnScreen, "S", 262, 376, 0);
}

}  // namespace

void DrawTitleScreen() {
  DrawPicture(kDoubleSize, "QUAZMIR.BMP", kPictureColours, 0, 0);
  DrawText(kFont1OnScreen, kVersionLine, 0, 464, 10);
  DrawText(kFont0OnScreen, kMakersNotice, 152, 464, 10);
  WaitRetraces(15);
  FlashTitle();
  WaitRetraces(30);
  DrawText(kFont1OnScreen, kWebSiteLine, 16, 448, 4);

  FillBox(56, 240, 583, 303, kGrey);
  DrawPanel(kThickRaisedStyle, 54, 236, 587, 307);
  DrawNameFrame();
  DrawText(kFont1OnScreen, "QUAZMIR", 80, 240, 0);
  DrawText(kFont1OnScreen, "Enter *.NES ROM filename (including path)....", 80, 254, 0);
}

void ShowCartridgeName(const std::string& name) {
  ShowTextField(kNameFieldX, kNameFieldY, kNameFieldCells, name);
  WaitRetraces(kNamedCartridgeRetraces);
}

// Clears the entry field and the lower rows of the prompt, leaving the
// frame's verticals, and lays the empty track that the loader fills.
void DrawProgressTrack() {
  FillBox(72, 256, 567, 287, kGrey);
  DrawPanel(kSunkenStyle, 78, 270, 561, 289);
  DrawText(kFont1OnScreen, Repeat(kLightShade, 60), 80, 272, 10);
}

void DrawControlsScreen() {
  FillBox(10, 320, 209, 399, kGrey);
  FillBox(230, 320, 429, 399, kGrey);
  DrawPanel(kThickRaisedStyle, 10, 320, 209, 399);
  DrawPanel(kThickRaisedStyle, 230, 320, 429, 399);
  DrawKeyLayouts();
  DrawText(kFont1OnScreen,
           kBracketLeft + Repeat(kSingleHorizontal, 17) + "Keyboard Controls" +
               Repeat(kSingleHorizontal, 16) + kBracketRight,
           10, 408, 10);
  DrawText(kFont0OnScreen, "Press any key to start...", 440, 320, 4);
  DrawText(kFont1OnScreen, "[F1] toggles between the", 440, 336, 10);
  DrawText(kFont1OnScreen, "debugger/NES screen", 440, 352, 10);
  DrawText(kFont1OnScreen, "[F2] toggles the FPS", 440, 368, 10);
  DrawText(kFont1OnScreen, "counter & messages", 440, 384, 10);
  DrawText(kFont1OnScreen, "[Esc] exits", 440, 400, 10);
}

}  // namespace quazmir
