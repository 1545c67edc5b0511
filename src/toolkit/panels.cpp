// Bevelled panels of the 640x480 screens.
#include "toolkit/panels.h"

#include "platform/vga/display.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

namespace {

struct BevelStyle {
  int16_t code;
  int rings;
  int light[4];  // ring 0 outermost
  int dark[4];
};

// clang-format off
constexpr BevelStyle kBevelStyles[] = {
    {kThinRaisedStyle, 1, {kWhite}, {kBlack}},                                                                // thin raised
    {kThinSunkenStyle, 1, {kBlack}, {kWhite}},                                                                // thin sunken
    {kRaisedStyle, 2, {kWhite, kLightGrey}, {kBlack, kDarkGrey}},                                         // raised
    {kSunkenStyle, 2, {kBlack, kDarkGrey}, {kWhite, kLightGrey}},                                         // sunken
    {kThickRaisedStyle, 4, {kWhite, kWhite, kLightGrey, kLightGrey}, {kBlack, kBlack, kDarkGrey, kDarkGrey}},  // thick raised
    {kThickSunkenStyle, 4, {kBlack, kBlack, kDarkGrey, kDarkGrey}, {kWhite, kWhite, kLightGrey, kLightGrey}},  // thick sunken
};
// clang-format on

// All light edges first, then all dark ones: the light edges own the
// top-left corner of every ring, the dark ones the other three.
void DrawBevel(const BevelStyle& style, int x1, int y1, int x2, int y2) {
  for (int k = 0; k < style.rings; ++k) {
    DrawLine(x1 + k, y1 + k, x2 - 1 - k, y1 + k, style.light[k]);      // top
    DrawLine(x1 + k, y1 + 1 + k, x1 + k, y2 - 1 - k, style.light[k]);  // left
  }
  for (int k = 0; k < style.rings; ++k) {
    DrawLine(x2 - k, y1 + k, x2 - k, y2 - k, style.dark[k]);      // right
    DrawLine(x1 + k, y2 - k, x2 - 1 - k, y2 - k, style.dark[k]);  // bottom
  }
}

const BevelStyle* FindStyle(int16_t code) {
  for (const BevelStyle& style : kBevelStyles) {
    if (style.code == code) return &style;
  }
  return nullptr;
}

// The sunken well of a window leaves a 20-pixel band inside the edge above
// and below it for a caption and a status line; its dark lines own the
// top-right and bottom-left corners.
void DrawWell(int x1, int y1, int x2, int y2) {
  DrawLine(x1 + 4, y1 + 22, x2 - 4, y1 + 22, kDarkGrey);   // outer top
  DrawLine(x1 + 4, y1 + 23, x1 + 4, y2 - 22, kDarkGrey);   // outer left
  DrawLine(x1 + 5, y1 + 23, x2 - 5, y1 + 23, kBlack);      // inner top
  DrawLine(x1 + 5, y1 + 24, x1 + 5, y2 - 23, kBlack);      // inner left
  DrawLine(x2 - 4, y1 + 23, x2 - 4, y2 - 22, kLightGrey);  // outer right
  DrawLine(x1 + 5, y2 - 22, x2 - 5, y2 - 22, kLightGrey);  // outer bottom
  DrawLine(x2 - 5, y1 + 24, x2 - 5, y2 - 23, kWhite);      // inner right
  DrawLine(x1 + 6, y2 - 23, x2 - 6, y2 - 23, kWhite);      // inner bottom
}

}  // namespace

void DrawPanel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (style == kWindowStyle) {
    FillBox(x1, y1, x2, y2, kGrey);
    DrawBevel(*FindStyle(kRaisedStyle), x1, y1, x2, y2);
    DrawWell(x1, y1, x2, y2);
    return;
  }
  if (const BevelStyle* bevel = FindStyle(style)) DrawBevel(*bevel, x1, y1, x2, y2);
}

}  // namespace quazmir
