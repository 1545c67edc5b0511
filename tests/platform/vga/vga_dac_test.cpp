/*
 * Sends colours through ports 3C8h (write index) and 3C9h (data), reads some back after setting
 * 3C7h, and compares what DacComponent reports for red (0), green (1) and blue (2). The index must
 * be written first, because components are counted in threes from that write. Setting a mode loads
 * its palette, so a test's own colours go in afterwards, while the palette tests spoil an entry
 * beforehand.
 */
#include <gtest/gtest.h>

#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using VgaDacTest = test::QuazmirTest;

TEST_F(VgaDacTest, TheIndexMovesOnAfterEveryThirdComponent) {
  SetVideoMode(VideoMode::Mode13h);
  // Nine components fill three entries, so starting at 254 covers 254, 255 and 0 and leaves the
  // index at 1.
  OutPort(0x3C8, 254);
  const uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (uint8_t value : values) OutPort(0x3C9, value);
  EXPECT_EQ(DacComponent(254, 0), 1);
  EXPECT_EQ(DacComponent(254, 2), 3);
  EXPECT_EQ(DacComponent(255, 0), 4);
  EXPECT_EQ(DacComponent(255, 2), 6);
  EXPECT_EQ(DacComponent(0, 0), 7);  // 255 wraps to 0
  EXPECT_EQ(DacComponent(0, 1), 8);
  EXPECT_EQ(DacComponent(0, 2), 9);
  EXPECT_EQ(InPort(0x3C8), 1);
}

TEST_F(VgaDacTest, AnEntryChangesOnlyWhenItsBlueArrives) {
  SetVideoMode(VideoMode::Mode13h);
  OutPort(0x3C8, 70);
  OutPort(0x3C9, 0);
  OutPort(0x3C9, 0);
  EXPECT_NE(DacComponent(70, 0), 0);  // still the mode's colour
  OutPort(0x3C9, 38);
  EXPECT_EQ(DacComponent(70, 0), 0);
  EXPECT_EQ(DacComponent(70, 2), 38);
  // A new index starts again with red; components keep their low six bits.
  OutPort(0x3C8, 1);
  // This lone red never reaches entry 1: selecting index 2 drops it, so entry 1 keeps the red of 0
  // from the mode set. 0x41 then starts entry 2 and is stored as 0x41 & 0x3F = 0x01.
  OutPort(0x3C9, 0xFF);
  OutPort(0x3C8, 2);
  OutPort(0x3C9, 0x41);
  OutPort(0x3C9, 0x02);
  OutPort(0x3C9, 0x03);
  EXPECT_EQ(DacComponent(2, 0), 0x01);
  EXPECT_EQ(DacComponent(1, 0), 0);
}

TEST_F(VgaDacTest, EntriesReadBackThroughTheReadIndex) {
  SetVideoMode(VideoMode::Mode13h);
  OutPort(0x3C7, 15);
  EXPECT_EQ(InPort(0x3C9), 63);
  EXPECT_EQ(InPort(0x3C9), 63);
  EXPECT_EQ(InPort(0x3C9), 63);
  EXPECT_EQ(InPort(0x3C9), 0);  // entry 16, the first grey, is black
}

struct PaletteEntry {
  int entry;
  uint8_t r, g, b;
};

TEST_F(VgaDacTest, Mode13hLoadsTheDefaultPalette) {
  SetVideoMode(VideoMode::Vga640x480);
  // Entry 0 is made white first, so the black expected below must come from the second mode set.
  OutPort(0x3C8, 0);
  for (int i = 0; i < 3; ++i) OutPort(0x3C9, 63);
  SetVideoMode(VideoMode::Mode13h);
  const PaletteEntry expected[] = {
      {0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},  {15, 63, 63, 63},  {16, 0, 0, 0},
      {23, 24, 24, 24}, {31, 63, 63, 63}, {32, 0, 0, 63},  {36, 63, 0, 63},   {40, 63, 0, 0},
      {44, 63, 63, 0},  {48, 0, 63, 0},   {52, 0, 63, 63}, {55, 0, 16, 63},   {56, 31, 31, 63},
      {104, 0, 0, 28},  {113, 28, 7, 0},  {176, 0, 0, 16}, {247, 11, 12, 16}, {248, 0, 0, 0},
      {255, 0, 0, 0},
  };
  for (const PaletteEntry& e : expected) {
    EXPECT_EQ(DacComponent(e.entry, 0), e.r) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 1), e.g) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 2), e.b) << "entry " << e.entry;
  }
}

TEST_F(VgaDacTest, The640x480ModeLoadsTheStandardSixteenColours) {
  SetVideoMode(VideoMode::Mode13h);
  // Entry 12 is blacked out first, so 63, 21, 21 can only come from the mode set.
  OutPort(0x3C8, 12);
  for (int i = 0; i < 3; ++i) OutPort(0x3C9, 0);
  SetVideoMode(VideoMode::Vga640x480);
  const PaletteEntry expected[] = {
      {0, 0, 0, 0},    {4, 42, 0, 0},    {7, 42, 42, 42},
      {8, 21, 21, 21}, {12, 63, 21, 21}, {14, 63, 63, 21},
  };
  for (const PaletteEntry& e : expected) {
    EXPECT_EQ(DacComponent(e.entry, 0), e.r) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 1), e.g) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 2), e.b) << "entry " << e.entry;
  }
}

}  // namespace
}  // namespace quazmir
