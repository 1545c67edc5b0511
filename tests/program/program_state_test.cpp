#include "program/program_state.h"

#include "machine/sound/sound_unit.h"
#include "program/companion_copy.h"
#include "program/debugger/memory_watch.h"
#include "program/installation.h"
#include "program/recovery_state.h"
#include "program/run/frame_step.h"
#include "program/run/wait_loop.h"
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

// Each room of the program resets its own record through the reset it
// registered: a room that does not register keeps what it was left with.
TEST_F(SharedStateTest, ResetAllStateResetsEveryRoomsOwnRecord) {
  installation.retry = true;
  recovery.settingUp = true;
  waitLoopWatch.armed = true;
  watchSlots[2] = {1, 0x1234};
  frameRate = 59.5F;
  companionCopy.installedFolder = "/elsewhere";
  ResetAllState();
  EXPECT_FALSE(installation.retry);
  EXPECT_FALSE(recovery.settingUp);
  EXPECT_FALSE(waitLoopWatch.armed);
  EXPECT_EQ(watchSlots[2].kind, 0);
  EXPECT_EQ(frameRate, 0.0F);
  EXPECT_NE(companionCopy.installedFolder, "/elsewhere");
}

}  // namespace
}  // namespace quazmir
