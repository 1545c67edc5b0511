// Tests main/main_window.cpp and main/main_headless.cpp, the two entry files.
// The two programs' answers to --help and --version, and to the arguments
// they do not take; the window program opens no window for any of them.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class CommandLineTest : public test::QuazmirTest {
 protected:
  // Runs the program with the argument; its exit status, with what it wrote
  // in out_ and err_.
  int Run(const char* program, const std::string& argument) {
    const std::string out = DrivePath("out.txt").string();
    const std::string err = DrivePath("err.txt").string();
    const std::string command = "DISPLAY= WAYLAND_DISPLAY= '" + std::string(program) + "' " +
                                argument + " >'" + out + "' 2>'" + err + "'";
    const int result = std::system(command.c_str());
    out_ = Contents(out);
    err_ = Contents(err);
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string out_;
  std::string err_;
};

TEST_F(CommandLineTest, WindowProgramAnswersHelpAndVersionAndRefusesOtherArguments) {
  EXPECT_EQ(Run(QUAZMIR_WINDOW, "--help"), 0);
  for (const char* part :
       {"make run", "make test", "QUAZMIR_DRIVE_C", "C:\\QUAZMIR.DAT", "NES-RAM.tmp", "screenshots",
        "Esc", "F1", "F11", "F12", "quazmir [--true-picture | --true-console] [CARTRIDGE]",
        "--true-picture draws", "build/bin/quazmir DEMO.NES", "  quazmir DEMO.NES", "1 MMC1",
        "4 MMC3"}) {
    EXPECT_NE(out_.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Run(QUAZMIR_WINDOW, "--version"), 0);
  EXPECT_EQ(out_.rfind("QUAZMIR v", 0), 0u) << out_;
  for (const char* argument : {"--bogus", "A.NES B.NES", "--help --version"}) {
    EXPECT_EQ(Run(QUAZMIR_WINDOW, argument), 2) << argument;
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find("usage: quazmir [--true-picture | --true-console] [CARTRIDGE]"),
              std::string::npos)
        << err_;
  }
}

// The headless runner's help names every command a script may use.
TEST_F(CommandLineTest, HeadlessHelpNamesEveryScriptCommand) {
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--help"), 0);
  for (const char* command :
       {"type TEXT", "key NAME", "hold NAME", "release NAME", "polls N", "screenshot FILE",
        "stats FILE", "audio FILE", "save DIR", "load DIR", "reset", "stop"}) {
    EXPECT_NE(out_.find("  " + std::string(command)), std::string::npos) << command;
  }
  EXPECT_NE(out_.find("--cartridge NAME"), std::string::npos) << out_;
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--version"), 0);
  EXPECT_EQ(out_.rfind("QUAZMIR v", 0), 0u) << out_;
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--cartridge"), 2);
  EXPECT_NE(
      err_.find(
          "usage: quazmir-headless [--true-picture | --true-console] [--cartridge NAME] SCRIPT"),
      std::string::npos)
      << err_;
}

}  // namespace
}  // namespace quazmir
