#include "program/shutdown.h"

#include "machine/store/memory_store.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/error_recovery.h"
#include "program/program_hooks.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

class ShutdownTest : public test::ProgramTest {
 protected:
  static int EndStatus() {
    try {
      Shutdown();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
  }
};

TEST_F(ShutdownTest, RemovesTheStoreFilesBeforeTheKeyWait) {
  SetVideoMode(VideoMode::Vga640x480);
  FillBox(10, 10, 20, 20, 9);
  OpenStoreFiles();
  // With no key to come, the test host ends the program inside the wait.
  EXPECT_EQ(EndStatus(), 3);
  EXPECT_FALSE(AnyStoreFileIn("."));
  EXPECT_FALSE(memoryStore.open);
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Vga640x480);
  EXPECT_EQ(GetPixel(15, 15), 9);
}

TEST_F(ShutdownTest, TakesAKeyThenEndsInTextMode) {
  SetVideoMode(VideoMode::Vga640x480);
  OpenStoreFiles();
  PushKey("x");
  EXPECT_EQ(EndStatus(), 0);
  EXPECT_EQ(KeyBufferCount(), 0);
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Text80x25);
  EXPECT_FALSE(AnyStoreFileIn("."));
}

TEST_F(ShutdownTest, VanishedScratchFileStillLeavesNoneBehind) {
  InstallProgramHooks();
  SetVideoMode(VideoMode::Vga640x480);
  OpenStoreFiles();
  std::filesystem::remove(DrivePath("PRGROM.tmp"));
  PushKey("x");
  // Its deletion fails with 53, which ends the program at once.
  EXPECT_EQ(EndStatus(), kStatusAfterError);
  EXPECT_FALSE(AnyStoreFileIn("."));
}

TEST_F(ShutdownTest, RemoveStoreFilesLeavesOtherFilesAlone) {
  WriteFile("PRGROM.tmp", {1, 2, 3});
  RemoveStoreFiles();  // not open: a file of that name is not ours to delete
  EXPECT_TRUE(Exists("PRGROM.tmp"));
  OpenStoreFiles();
  RemoveStoreFiles();
  EXPECT_FALSE(AnyStoreFileIn("."));
}

}  // namespace
}  // namespace quazmir
