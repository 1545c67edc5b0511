#include "program/program_state.h"

#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class SharedStateTest : public test::QuazmirTest {};

TEST_F(SharedStateTest, ResetAllStateClearsTheSharedValues) {
  debuggerMode = DebuggerMode::RunToFrameEnd;
  showFrameRate = -1;
  cartridgeName = "GAME.NES";
  ResetAllState();
  EXPECT_EQ(debuggerMode, DebuggerMode::ConsolePicture);
  EXPECT_EQ(showFrameRate, 0);
  EXPECT_TRUE(cartridgeName.empty());
}

}  // namespace
}  // namespace quazmir
