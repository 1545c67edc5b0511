#include "program/program_hooks.h"

#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "program/error_recovery.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

using ProgramHooksTest = test::ProgramTest;

TEST_F(ProgramHooksTest, EveryHookIsInstalledAndAResetRemovesThem) {
  InstallProgramHooks();
  EXPECT_TRUE(IsJoypadKey("M"));
  EXPECT_FALSE(IsJoypadKey("Q"));
  EXPECT_EQ(JoypadButtonKey(1, 0), "M");  // joypad 1's A
  EXPECT_EQ(JoypadButtonKey(2, 7), "D");  // joypad 2's Right
  // The close handler removes the scratch files whichever way the program
  // ends (the entry point runs it).
  OpenStoreFiles();
  RunCloseHandler();
  EXPECT_FALSE(AnyStoreFileIn("."));
  // The error handler is the recovery: a failure before the title screen
  // ends the program with its status.
  ArmFileFault({FileOperation::Create, 1, kErrorAccess});
  testing::internal::CaptureStderr();
  try {
    OpenFile(1, "NEW.BIN", FileMode::Binary);
    ADD_FAILURE() << "the failure was not handled";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kStatusAfterError);
  }
  testing::internal::GetCapturedStderr();

  ResetAllState();
  EXPECT_FALSE(IsJoypadKey("M"));
  EXPECT_EQ(JoypadButtonKey(1, 0), "");
}

}  // namespace
}  // namespace quazmir
