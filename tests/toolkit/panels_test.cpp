/*
 * Checks DrawPanel pixel by pixel: the edge styles, which draw nested one-pixel rings and leave
 * the inside alone, and style 0, which fills a window and frames a well in it. Each test starts
 * from a screen of one colour, probes the corners and lines where light and dark edges meet, and
 * mostly ends with a count of changed or filled pixels, so that stray drawing is caught as well.
 */
#include "toolkit/panels.h"

#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

// The panels draw with 0 and 12 to 15, so each pixel they touch differs from this colour and is
// counted.
constexpr int kBackground = 7;

class PanelsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FillBox(0, 0, 639, 479, kBackground);
  }
};

TEST_F(PanelsTest, ThinRaisedEdge) {
  const auto before = Screen();
  DrawPanel(10, 10, 10, 20, 15);
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(GetPixel(x, 10), 15) << x;
  for (int y = 11; y <= 14; ++y) EXPECT_EQ(GetPixel(10, y), 15) << y;
  for (int y = 10; y <= 15; ++y) EXPECT_EQ(GetPixel(20, y), 0) << y;
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(GetPixel(x, 15), 0) << x;
  // The four lines share no pixel: 30 is the whole border of an 11 by 6 box, 2 * 11 + 2 * 6 - 4.
  EXPECT_EQ(CountDifferences(before, Screen()), 10 + 4 + 6 + 10) << "nothing else changes";
}

// Each ring's light edges own its top-left corner, the dark edges the
// other three corners; the inside is left alone.
struct RingCase {
  int16_t style;
  // Only this many entries of light and dark are read, from the outermost ring inwards; the
  // remaining ones are zero.
  int rings;
  int light[4];
  int dark[4];
};

class PanelRingsTest : public PanelsTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(PanelRingsTest, DrawsEveryRingInItsColours) {
  const RingCase& ring = GetParam();
  const int x1 = 100, y1 = 50, x2 = 160, y2 = 90;
  const auto before = Screen();
  DrawPanel(ring.style, x1, y1, x2, y2);
  int perimeter = 0;
  for (int k = 0; k < ring.rings; ++k) {
    SCOPED_TRACE("ring " + std::to_string(k));
    EXPECT_EQ(GetPixel(x1 + k, y1 + k), ring.light[k]);
    EXPECT_EQ(GetPixel(x2 - 1 - k, y1 + k), ring.light[k]);
    EXPECT_EQ(GetPixel(x1 + k, y2 - 1 - k), ring.light[k]);
    EXPECT_EQ(GetPixel(x2 - k, y1 + k), ring.dark[k]);
    EXPECT_EQ(GetPixel(x1 + k, y2 - k), ring.dark[k]);
    EXPECT_EQ(GetPixel(x2 - k, y2 - k), ring.dark[k]);
    EXPECT_EQ(GetPixel((x1 + x2) / 2, y1 + k), ring.light[k]);
    EXPECT_EQ(GetPixel((x1 + x2) / 2, y2 - k), ring.dark[k]);
    // Ring k is 2k smaller in both directions, and the 4 corners would otherwise count twice. For
    // the 61 by 41 box that gives 200, then 192, so a two-ring style changes 392 pixels.
    perimeter += 2 * (x2 - x1 + 1 - 2 * k) + 2 * (y2 - y1 + 1 - 2 * k) - 4;
  }
  // The first pixel inside the innermost ring must be untouched.
  EXPECT_EQ(GetPixel(x1 + ring.rings, y1 + ring.rings), kBackground);
  EXPECT_EQ(GetPixel(x2 - ring.rings, y2 - ring.rings), kBackground);
  EXPECT_EQ(CountDifferences(before, Screen()), perimeter);
}

INSTANTIATE_TEST_SUITE_P(Styles, PanelRingsTest,
                         ::testing::Values(RingCase{10, 1, {15}, {0}},                         //
                                           RingCase{11, 1, {0}, {15}},                         //
                                           RingCase{20, 2, {15, 14}, {0, 12}},                 //
                                           RingCase{21, 2, {0, 12}, {15, 14}},                 //
                                           RingCase{40, 4, {15, 15, 14, 14}, {0, 0, 12, 12}},  //
                                           RingCase{41, 4, {0, 0, 12, 12}, {15, 15, 14, 14}}),
                         [](const auto& testInfo) {
                           // The names must be unique and made of letters, digits or underscores,
                           // or GoogleTest rejects them.
                           return "Style" + std::to_string(testInfo.param.style);
                         });

TEST_F(PanelsTest, ThickRaisedEdgeOfTheTitleBox) {
  DrawPanel(40, 54, 236, 587, 307);
  for (int y = 236; y <= 306; ++y) {
    ASSERT_EQ(GetPixel(54, y), 15) << y;
  }
  // Each ring starts one row lower and ends one row higher than the last, and its bottom-left
  // pixel belongs to the dark edge.
  for (int y = 237; y <= 305; ++y) {
    ASSERT_EQ(GetPixel(55, y), 15) << y;
  }
  for (int y = 238; y <= 304; ++y) {
    ASSERT_EQ(GetPixel(56, y), 14) << y;
  }
  for (int y = 239; y <= 303; ++y) {
    ASSERT_EQ(GetPixel(57, y), 14) << y;
  }
  EXPECT_EQ(GetPixel(587, 236), 0);
  EXPECT_EQ(GetPixel(54, 307), 0);
  EXPECT_EQ(GetPixel(58, 240), kBackground);
}

TEST_F(PanelsTest, WindowFillsAndDrawsTheWell) {
  SetPixel(100, 100, 3);  // text under a window is covered
  DrawPanel(0, 0, 0, 267, 287);
  EXPECT_EQ(GetPixel(0, 0), 15);
  EXPECT_EQ(GetPixel(1, 1), 14);
  EXPECT_EQ(GetPixel(267, 0), 0);
  EXPECT_EQ(GetPixel(266, 1), 12);
  EXPECT_EQ(GetPixel(0, 287), 0);
  // The well's outer frame runs from (4, 22) to (263, 265); its dark lines
  // own the top-right and bottom-left corners.
  EXPECT_EQ(GetPixel(4, 22), 12);
  EXPECT_EQ(GetPixel(263, 22), 12);
  EXPECT_EQ(GetPixel(4, 265), 12);
  EXPECT_EQ(GetPixel(263, 23), 14);
  EXPECT_EQ(GetPixel(263, 265), 14);
  EXPECT_EQ(GetPixel(5, 265), 14);
  EXPECT_EQ(GetPixel(5, 23), 0);
  EXPECT_EQ(GetPixel(262, 23), 0);
  EXPECT_EQ(GetPixel(5, 264), 0);
  EXPECT_EQ(GetPixel(262, 24), 15);
  EXPECT_EQ(GetPixel(262, 264), 15);
  EXPECT_EQ(GetPixel(6, 264), 15);
  // All of the box except four one-pixel frames is colour 13. The outer two belong to the 268 by
  // 288 window, the other two to the well, 260 by 244 and 258 by 242. That leaves 77184 - 4208 =
  // 72976 pixels.
  EXPECT_EQ(CountColour(13, 0, 0, 267, 287), 268 * 288 - 2 * (268 + 288 - 2) - 2 * (266 + 286 - 2) -
                                                 2 * (260 + 244 - 2) - 2 * (258 + 242 - 2));
  EXPECT_EQ(GetPixel(100, 100), 13);
  EXPECT_EQ(GetPixel(100, 10), 13) << "the caption band";
  EXPECT_EQ(GetPixel(268, 100), kBackground);
}

TEST_F(PanelsTest, UnknownStylesDrawNothing) {
  const auto before = Screen();
  // 22 and 42 come right after known styles, so a test by range instead of by exact value would
  // fail here.
  for (int16_t style : std::initializer_list<int16_t>{5, 1, 22, 42, -1})
    DrawPanel(style, 10, 10, 100, 100);
  EXPECT_EQ(CountDifferences(before, Screen()), 0);
}

}  // namespace
}  // namespace quazmir
