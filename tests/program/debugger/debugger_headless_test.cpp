// Tests program/debugger/debugger.cpp over the whole program.
// The whole program under the headless runner: scripted keys from the first
// start to the end, with screenshots of the debugger screen compared with
// golden images pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "support/platform/fixture.h"
#include "support/platform/golden.h"

namespace quazmir {
namespace {

class DebuggerHeadlessTest : public test::QuazmirTest {
 protected:
  // The installation directory C:\QUAZMIR with the companion files and the
  // stepping cartridge as DEBUGGER.NES.
  void SetUp() override {
    QuazmirTest::SetUp();
    const std::filesystem::path folder = InstallCompanionFiles();
    std::filesystem::copy_file(test::RomPath("debugger_step"), folder / "DEBUGGER.NES");
  }

  // Runs the program on the script; every "@name" in it becomes the path of
  // a screenshot file. Returns the exit status.
  int Run(std::string script) {
    for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
      size_t end = script.find_first_of(" \n", at);
      std::string name = script.substr(at + 1, end - at - 1);
      std::string path = DrivePath(name + ".png").string();
      script.replace(at, end - at, path);
      at += path.size();
    }
    return RunHeadlessScript(script, RunMainSequence, &messages);
  }

  ::testing::AssertionResult ShotMatches(const std::string& shot, const std::string& golden) {
    ShownPicture picture;
    if (!test::LoadPng(DrivePath(shot + ".png").string(), picture)) {
      return ::testing::AssertionFailure() << "no screenshot " << shot;
    }
    return test::MatchesGolden(picture, golden);
  }

  std::string messages;
};

// The first start: the installation directory, the cartridge name, and the
// starting key given.
std::string Start(const std::string& startingKey) {
  return "type C:\\QUAZMIR\n"
         "key ENTER\n"
         "type DEBUGGER.NES\n"
         "key ENTER\n"
         "key " +
         startingKey + "\n";
}

std::string Repeat(const std::string& key, int count) {
  std::string keys = "key";
  for (int i = 0; i < count; ++i) keys += " " + key;
  return keys + "\n";
}

TEST_F(DebuggerHeadlessTest, FromTheControlsScreen) {
  const int status = Run(Start("F1") +
                         "screenshot @first\n"
                         // The same keys as the stepping session run in-process.
                         + Repeat("SPACE", 12) +
                         "key UP m S 1\n"
                         "key F4 c 0 0 1 0 ENTER\n"
                         "key F5 p 3 f 0 0 ENTER\n"
                         "key F6 s ENTER\n"
                         "key F7 C f F f C ENTER\n"
                         "key F8 c 1 G ENTER\n"
                         "screenshot @watch\n"
                         "key F2\n"
                         "screenshot @frame_end\n"
                         "key F1\n"
                         "polls 5\n"
                         "key F1\n"
                         "screenshot @back\n"
                         "key SPACE SPACE\n"
                         "key ESC\n"
                         "key SPACE\n");
  EXPECT_EQ(status, 0) << messages;
  EXPECT_TRUE(ShotMatches("first", "debugger_first_step"));
  EXPECT_TRUE(ShotMatches("watch", "debugger_toggles_and_watch"));
  EXPECT_TRUE(ShotMatches("frame_end", "debugger_headless_frame_end"));
  EXPECT_TRUE(ShotMatches("back", "debugger_headless_back"));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("QUAZMIR") / "NES-RAM.tmp"));
}

TEST_F(DebuggerHeadlessTest, FromTheConsoleScreen) {
  const int status = Run(Start("ENTER") +
                         "polls 8\n"
                         "key F1\n"
                         "screenshot @entered\n"
                         "key SPACE SPACE SPACE\n"
                         "key RIGHT 4 d\n"
                         "screenshot @stepped\n"
                         "key F2\n"
                         "key F2\n"
                         "screenshot @two_frames\n"
                         "key ESC\n"
                         "key SPACE\n");
  EXPECT_EQ(status, 0) << messages;
  EXPECT_TRUE(ShotMatches("entered", "debugger_headless_entered"));
  EXPECT_TRUE(ShotMatches("stepped", "debugger_headless_stepped"));
  EXPECT_TRUE(ShotMatches("two_frames", "debugger_headless_two_frames"));
}

}  // namespace
}  // namespace quazmir
