#include "platform/host/host.h"

#include <gtest/gtest.h>

#include "platform/host/clock.h"
#include "platform/keyboard/keyboard.h"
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

}  // namespace
}  // namespace quazmir
