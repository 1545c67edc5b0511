/*
 * Checks where bytes written to video memory land in the four 64 KB planes, as decided by the map
 * mask (sequencer index 2), the chain-4 bit (index 4, bit 3) and the A000h window. Tests set a
 * mode, adjust the sequencer, write through segment and offset, then inspect the planes with
 * PlaneByte. The mode set must come first, since it reloads the sequencer registers. Single pokes
 * also serve as the reference for the bulk calls PokeVideoRun and FillVideo.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using VgaSequencerTest = test::QuazmirTest;

void WriteSequencer(uint8_t index, uint8_t value) {
  OutPort(0x3C4, index);
  OutPort(0x3C5, value);
}

// The console screen's memory layout: mode 13h, chain-4 off.
void Unchain() {
  SetVideoMode(VideoMode::Mode13h);
  WriteSequencer(0x04, 0x06);
}

TEST_F(VgaSequencerTest, TheMapMaskChoosesThePlanesAWriteReaches) {
  Unchain();
  struct Case {
    uint8_t mask;
    bool planes[4];
  };
  const Case cases[] = {
      {0x01, {true, false, false, false}},  {0x02, {false, true, false, false}},
      {0x04, {false, false, true, false}},  {0x08, {false, false, false, true}},
      {0x0F, {true, true, true, true}},     {0x05, {true, false, true, false}},
      {0x00, {false, false, false, false}},
  };
  uint8_t value = 0x10;
  for (const Case& c : cases) {
    // Planes keep bytes from earlier cases, so each case needs a fresh value. In the third case
    // plane 2 gets 0x13 while planes 0 and 1 still hold 0x11 and 0x12, and so count as not
    // reached.
    ++value;
    WriteSequencer(0x02, c.mask);
    PokeVideo(0xA000, 123, value);
    for (int plane = 0; plane < 4; ++plane) {
      EXPECT_EQ(PlaneByte(plane, 123) == value, c.planes[plane])
          << "mask " << int(c.mask) << " plane " << plane;
    }
  }
  EXPECT_EQ(SequencerRegister(2), 0x00);
}

TEST_F(VgaSequencerTest, TheTwoPagesLieAtOffsetsZeroAnd20224) {
  Unchain();
  // Only plane 2 is enabled. Segment A4F0h lies 4F0h paragraphs above A000h, and 4F0h * 16 = 4F00h
  // = 20224, the plane offset of page 1.
  WriteSequencer(0x02, 0x04);
  PokeVideo(0xA000, 80 * 239 + 79, 0x5A);  // last byte of page 0
  PokeVideo(0xA4F0, 0, 0xA5);              // first byte of page 1
  PokeVideo(0xA4F0, 80 * 2 + 3, 0x3C);
  EXPECT_EQ(PlaneByte(2, 19199), 0x5A);
  EXPECT_EQ(PlaneByte(2, 20224), 0xA5);
  EXPECT_EQ(PlaneByte(2, 20224 + 163), 0x3C);
  EXPECT_EQ(PlaneByte(1, 20224), 0x00);
}

TEST_F(VgaSequencerTest, ChainFourSpreadsConsecutiveBytesOverThePlanes) {
  SetVideoMode(VideoMode::Mode13h);
  EXPECT_EQ(SequencerRegister(4) & 0x08, 0x08);
  // The low two bits of the offset pick the plane and are cleared in the plane address: offset 6
  // goes to plane 2, address 4.
  for (uint16_t offset = 0; offset < 8; ++offset) PokeVideo(0xA000, offset, uint8_t(offset + 1));
  EXPECT_EQ(PlaneByte(0, 0), 1);
  EXPECT_EQ(PlaneByte(1, 0), 2);
  EXPECT_EQ(PlaneByte(3, 0), 4);
  EXPECT_EQ(PlaneByte(0, 4), 5);
  EXPECT_EQ(PlaneByte(2, 4), 7);
  EXPECT_EQ(PlaneByte(0, 1), 0);  // the bytes between stay unused below 4000h
  // Offset bit 14 comes back as address bit 0, so 4006h lands in plane 2 at 4005h.
  PokeVideo(0xA000, 0x4000 + 6, 0x99);
  EXPECT_EQ(PlaneByte(2, 0x4004 + 1), 0x99);
}

TEST_F(VgaSequencerTest, WritesOutsideTheMemoryWindowGoNowhere) {
  Unchain();
  PokeVideo(0x9FFF, 0x0F, 0x77);    // one byte below A000:0000
  PokeVideo(0xB000, 0x0000, 0x77);  // past the 64 KB window
  // FFFFh and 0 are where the two writes would land if their addresses merely wrapped to 16 bits.
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(PlaneByte(plane, 0xFFFF), 0);
    EXPECT_EQ(PlaneByte(plane, 0x0000), 0);
  }
}

std::vector<uint8_t> AllPlanes() {
  std::vector<uint8_t> bytes;
  for (int plane = 0; plane < 4; ++plane) {
    for (int offset = 0; offset < 65536; ++offset) bytes.push_back(PlaneByte(plane, offset));
  }
  return bytes;
}

// A run and a fill land exactly where the same bytes written one at a time
// land, in every memory layout, at the window's edges and across a wrap of
// the 16-bit offset, and count as a change only when a byte landed.
TEST_F(VgaSequencerTest, RunsAndFillsWriteWhatSinglePokesWrite) {
  const std::vector<uint8_t> values = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    VideoMode mode;
    bool unchained;
    uint8_t mapMask;
    uint16_t segment;
    uint16_t offset;
    uint16_t step;  // 0: a fill of values.size() bytes of 0x6B
    bool changes;
  };
  // At the edges, AFF0h:00FEh is address AFFFEh, so just the first two bytes of that run land. In
  // the wrapping run the second offset is FFB0h + 80 = 10000h, which becomes 0 and stays inside
  // the window.
  const Case cases[] = {
      {"a tile column of page 0", VideoMode::Mode13h, true, 0x04, 0xA000, 80 * 5 + 9, 80, true},
      {"a column in two planes of page 1", VideoMode::Mode13h, true, 0x05, 0xA4F0, 163, 80, true},
      {"a row of bytes", VideoMode::Mode13h, true, 0x0F, 0xA000, 19190, 1, true},
      {"a run off the window's end", VideoMode::Mode13h, true, 0x02, 0xAFF0, 0xFE, 1, true},
      {"a run that wraps the offset", VideoMode::Mode13h, true, 0x08, 0xA000, 0xFFB0, 80, true},
      {"a run below the window", VideoMode::Mode13h, true, 0x0F, 0x9FF0, 0, 16, false},
      {"a run with chain-4", VideoMode::Mode13h, false, 0x0F, 0xA000, 0x3FFE, 1, true},
      {"a run in text mode", VideoMode::Text80x25, false, 0x03, 0xB800, 10, 2, true},
      {"a fill of page 0", VideoMode::Mode13h, true, 0x0F, 0xA000, 19196, 0, true},
      {"a fill off the window's end", VideoMode::Mode13h, true, 0x09, 0xA000, 0xFFFD, 0, true},
      {"a fill with chain-4", VideoMode::Mode13h, false, 0x0F, 0xA000, 317, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> expected;
    // The single pokes must go first, because they fill the expected planes that the second pass
    // compares with.
    for (bool asRun : {false, true}) {
      // Both passes start from the same reset state, so bytes left by the first cannot hide a miss
      // in the second.
      ResetDisplay();
      SetVideoMode(c.mode);
      if (c.unchained) WriteSequencer(0x04, 0x06);
      WriteSequencer(0x02, c.mapMask);
      // The count is taken after the setup, so the mode set cannot pass for a change made by the
      // run or fill.
      const uint64_t before = DisplayChangeCount();
      if (!asRun) {
        const bool fill = c.step == 0;
        for (size_t i = 0; i < values.size(); ++i) {
          // The cast wraps the offset at 16 bits, the behaviour the bulk calls have to match.
          PokeVideo(c.segment, static_cast<uint16_t>(c.offset + i * (fill ? 1 : c.step)),
                    fill ? 0x6B : values[i]);
        }
        expected = AllPlanes();
        continue;
      }
      if (c.step == 0) {
        FillVideo(c.segment, c.offset, static_cast<int32_t>(values.size()), 0x6B);
      } else {
        PokeVideoRun(c.segment, c.offset, c.step, values);
      }
      EXPECT_EQ(DisplayChangeCount() != before, c.changes) << c.what;
      EXPECT_TRUE(AllPlanes() == expected) << c.what;
    }
  }
}

TEST_F(VgaSequencerTest, TheRegistersReadBackThroughTheDataPort) {
  SetVideoMode(VideoMode::Mode13h);
  WriteSequencer(0x04, 0x06);
  // Reading the data port returns the register last selected, and reading 3C4h returns that
  // selection.
  OutPort(0x3C4, 0x04);
  EXPECT_EQ(InPort(0x3C5), 0x06);
  EXPECT_EQ(InPort(0x3C4), 0x04);
  WriteSequencer(0x00, 0x01);
  EXPECT_EQ(SequencerRegister(0), 0x01);
}

}  // namespace
}  // namespace quazmir
