#include "program/program_state.h"

#include "machine/cpu/cpu_state.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class SharedStateTest : public test::QuazmirTest {};

TEST_F(SharedStateTest, ResetAllStateClearsTheSharedValues) {
  debuggerMode = 2;
  showFrameRate = -1;
  cartridgeName = "GAME.NES";
  BitMasks[3] = 8;
  ResetAllState();
  EXPECT_EQ(debuggerMode, 0);
  EXPECT_EQ(showFrameRate, 0);
  EXPECT_TRUE(cartridgeName.empty());
  EXPECT_EQ(BitMasks[3], 0);
}

}  // namespace
}  // namespace quazmir
