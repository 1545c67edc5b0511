#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/host/clock.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using HostTest = test::QuazmirTest;

TEST_F(HostTest, TheBuiltInHostHasAVirtualClockAndRetrace) {
  EXPECT_DOUBLE_EQ(ClockSeconds(), 43200.0);
  for (int i = 0; i < 60; ++i) ReadKey();
  EXPECT_NEAR(ClockSeconds(), 43201.0, 1e-9);
  WaitUntilClock(43210.5);
  EXPECT_DOUBLE_EQ(ClockSeconds(), 43210.5);
  WaitUntilClock(100.0);  // a target in the past changes nothing
  EXPECT_DOUBLE_EQ(ClockSeconds(), 43210.5);
  const bool first = CurrentHost().InRetrace();
  EXPECT_NE(CurrentHost().InRetrace(), first);
  EXPECT_EQ(CurrentHost().InRetrace(), first);
  ResetPlatform();
  EXPECT_DOUBLE_EQ(ClockSeconds(), 43200.0);
}

// The window's idle check: a store access or a page flip is work, a poll of
// the keyboard or a write of another register is not.
TEST_F(HostTest, ProgramWorkCountsStoreAccessesAndPageFlips) {
  ASSERT_TRUE(OpenFile(1, "WORK.BIN", FileMode::Binary));
  const int64_t start = programWork;
  std::vector<uint8_t> bytes(4, 7);
  EXPECT_TRUE(PutBytes(1, 1, bytes));
  EXPECT_TRUE(GetBytesOrZero(1, 1, bytes));
  EXPECT_EQ(programWork, start + 2);
  ReadKey();
  OutPort(kCrtcIndex, 0x0D);  // start address low
  OutPort(kCrtcData, 0x10);
  EXPECT_EQ(programWork, start + 2);
  OutPort(kCrtcIndex, 0x0C);  // start address high: the page flip
  OutPort(kCrtcData, 0x4F);
  EXPECT_EQ(programWork, start + 3);
  CloseFile(1);
  ResetPlatform();
  EXPECT_EQ(programWork, 0);
}

}  // namespace
}  // namespace quazmir
