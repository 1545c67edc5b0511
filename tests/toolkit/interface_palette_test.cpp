/*
 * Checks the interface palette first as a packed table, without a screen, then as the colours the
 * display holds after it is set.
 */
#include "toolkit/interface_palette.h"

#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

TEST(InterfacePaletteTable, UnpacksToTheInterfaceColours) {
  const int expected[16][3] = {{0, 0, 0},    {63, 0, 0},   {63, 32, 0},  {63, 63, 0},
                               {0, 32, 0},   {0, 0, 63},   {48, 0, 63},  {0, 63, 0},
                               {13, 38, 63}, {0, 0, 40},   {48, 32, 16}, {32, 16, 0},
                               {16, 16, 16}, {32, 32, 32}, {48, 48, 48}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) {
    // Red is in the low byte, green in the next and blue above: entry 2 is 63 + 32 * 256 = 8255.
    const int32_t v = InterfacePalette[i];
    EXPECT_EQ(v & 63, expected[i][0]) << i;
    EXPECT_EQ((v / 256) & 63, expected[i][1]) << i;
    EXPECT_EQ(v / 65536, expected[i][2]) << i;
  }
}

class InterfacePaletteTest : public test::UiTest {};

TEST_F(InterfacePaletteTest, SetInterfacePaletteLoadsAllSixteenEntries) {
  // The fixture has already set the palette, so without this overwrite the test would pass even if
  // nothing were loaded.
  for (int16_t i = 0; i < 16; ++i) SetPaletteColour(i, 1, 2, 3);
  SetInterfacePalette();
  EXPECT_EQ(Palette(0), (Colour{0, 0, 0}));
  EXPECT_EQ(Palette(2), (Colour{63, 32, 0}));
  EXPECT_EQ(Palette(8), (Colour{13, 38, 63}));
  EXPECT_EQ(Palette(10), (Colour{48, 32, 16}));
  EXPECT_EQ(Palette(13), (Colour{32, 32, 32}));
  EXPECT_EQ(Palette(15), (Colour{63, 63, 63}));
}

}  // namespace
}  // namespace quazmir
