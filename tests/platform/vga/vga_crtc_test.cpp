#include <gtest/gtest.h>

#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using VgaCrtcTest = test::QuazmirTest;

void WriteCrtc(uint8_t index, uint8_t value) {
  OutPort(0x3D4, index);
  OutPort(0x3D5, value);
}

TEST_F(VgaCrtcTest, Index11hBit7ProtectsIndexesZeroToSeven) {
  SetVideoMode(VideoMode::Mode13h);
  ASSERT_EQ(CrtcRegister(0x11) & 0x80, 0x80);  // the mode set leaves them protected
  WriteCrtc(0x06, 0x0D);
  WriteCrtc(0x07, 0x2E);  // only bit 4, line compare, gets through
  WriteCrtc(0x09, 0x41);  // index 9 is never protected
  EXPECT_EQ(CrtcRegister(0x06), 0xBF);
  EXPECT_EQ(CrtcRegister(0x07), 0x0F);
  EXPECT_EQ(CrtcRegister(0x09), 0x41);

  OutPort(0x3D4, 0x11);
  const uint8_t unprotected = InPort(0x3D5) & 0x7F;
  OutPort(0x3D5, unprotected);
  WriteCrtc(0x06, 0x0D);
  WriteCrtc(0x07, 0x3E);
  EXPECT_EQ(CrtcRegister(0x06), 0x0D);
  EXPECT_EQ(CrtcRegister(0x07), 0x3E);
}

TEST_F(VgaCrtcTest, EveryWriteOfTheStartAddressHighCountsAsAFlip) {
  SetVideoMode(VideoMode::Mode13h);
  const int64_t before = PageFlipCount();
  WriteCrtc(0x0C, 0x4F);
  WriteCrtc(0x0C, 0x00);
  WriteCrtc(0x0C, 0x00);
  WriteCrtc(0x0D, 0x00);  // the low byte is no flip
  EXPECT_EQ(PageFlipCount() - before, 3);
  EXPECT_EQ(CrtcRegister(0x0C), 0x00);
  ResetDisplay();
  EXPECT_EQ(PageFlipCount(), 0);
}

}  // namespace
}  // namespace quazmir
