#include "program/program_state.h"

#include "machine/sound/sound_unit.h"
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

// Not everything starts at zero: the sound unit's record has defaults of its
// own, and the reset brings them back.
TEST_F(SharedStateTest, ResetAllStateGivesTheSoundUnitItsDefaults) {
  sound.noise.shift = 0;
  sound.noise.period = 0;
  sound.dmc.sampleAddress = 0;
  sound.dmc.sampleLength = 0;
  sound.dmc.silence = false;
  ResetAllState();
  EXPECT_EQ(sound.noise.shift, 1);
  EXPECT_EQ(sound.noise.period, 4);
  EXPECT_EQ(sound.dmc.sampleAddress, 0xC000);
  EXPECT_EQ(sound.dmc.sampleLength, 1);
  EXPECT_TRUE(sound.dmc.silence);
}

}  // namespace
}  // namespace quazmir
