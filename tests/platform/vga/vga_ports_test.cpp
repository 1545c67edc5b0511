/*
 * Polls the retrace bit of port 3DAh, which follows the current host, and checks that the
 * miscellaneous output written at 3C2h reads back at 3CCh.
 */
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/scripted_host.h"

namespace quazmir {
namespace {

using VgaPortsTest = test::QuazmirTest;

TEST_F(VgaPortsTest, RetraceWaitsFinishWithTheBuiltInHost) {
  // A retrace wait: until bit 3 is set, then until it is clear again.
  for (int retrace = 0; retrace < 3; ++retrace) {
    // The count spans both loops, so a fourth fruitless poll fails the test instead of letting it
    // hang.
    int reads = 0;
    while ((InPort(0x3DA) & 0x08) == 0) ASSERT_LT(++reads, 4);
    while ((InPort(0x3DA) & 0x08) != 0) ASSERT_LT(++reads, 4);
  }
}

TEST_F(VgaPortsTest, InputStatusShowsTheHostsRetrace) {
  test::ScriptedHost host;
  host.retraceFromScript = true;
  host.retraceScript = {false, false, true};
  SetHost(&host);
  EXPECT_EQ(InPort(0x3DA) & 0x08, 0);
  EXPECT_EQ(InPort(0x3DA) & 0x08, 0);
  EXPECT_EQ(InPort(0x3DA) & 0x08, 0x08);
  // The host is a local, so the pointer to it must not outlive the test.
  SetHost(nullptr);
}

TEST_F(VgaPortsTest, TheMiscellaneousOutputReadsBackAt3CCh) {
  SetVideoMode(VideoMode::Mode13h);
  EXPECT_EQ(InPort(0x3CC), 0x63);
  OutPort(0x3C2, 0xE3);
  EXPECT_EQ(InPort(0x3CC), 0xE3);
}

}  // namespace
}  // namespace quazmir
