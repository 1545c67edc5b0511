// The two programs' arguments: --help and --version, the cartridge name, and
// the arguments they do not take; the window program opens no window for
// any of the answers.
#include "app/command_line.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace quazmir {
namespace {

// Argument handling is checked from two sides: the fixture's tests run the built programs through
// the shell and look at exit status and both output streams, while the table test calls the two
// argument readers directly. Run overwrites out_ and err_ on every call, so checks on the text
// must come before the next Run.
class CommandLineTest : public test::QuazmirTest {
 protected:
  // Runs the program with the argument; its exit status, with what it wrote
  // in out_ and err_.
  int Run(const char* program, const std::string& argument) {
    // The shell's > empties both files first, so a second Run in the same test sees none of the
    // first one's text.
    const std::string out = DrivePath("out.txt").string();
    const std::string err = DrivePath("err.txt").string();
    // The program and the file paths are quoted, but the argument is left bare for the shell to
    // split: "A.NES B.NES" reaches the program as two arguments. The empty display variables hold
    // for this one command.
    const std::string command = "DISPLAY= WAYLAND_DISPLAY= '" + std::string(program) + "' " +
                                argument + " >'" + out + "' 2>'" + err + "'";
    const int result = std::system(command.c_str());
    out_ = Contents(out);
    err_ = Contents(err);
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512. The -1 for any other ending matches no status the tests expect.
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }

  static std::string Contents(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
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
        "Esc", "F1", "F11", "F12", "quazmir [CARTRIDGE]", "build/bin/quazmir DEMO.NES"}) {
    EXPECT_NE(out_.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Run(QUAZMIR_WINDOW, "--version"), 0);
  // With a start position of 0, rfind can match only at the very beginning, so text before the
  // name fails the check.
  EXPECT_EQ(out_.rfind("QUAZMIR v", 0), 0u) << out_;
  for (const char* argument : {"--bogus", "A.NES B.NES", "--help --version"}) {
    EXPECT_EQ(Run(QUAZMIR_WINDOW, argument), 2) << argument;
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find("usage: quazmir [CARTRIDGE]"), std::string::npos) << err_;
  }
}

TEST(CommandLineArguments, OptionsNamesAndTheirEnd) {
  using Args = std::vector<std::string>;
  const CommandLineAction run = CommandLineAction::Run;
  const CommandLineAction refuse = CommandLineAction::Refuse;
  // One row per command line. After "--" even "--help" is a cartridge name, yet "--" does not make
  // room for a second name. For the headless runner the bare argument is the script, and "-h" is
  // refused where the window program takes it.
  const struct {
    bool headless;
    Args arguments;
    CommandLineAction action;
    bool given;
    std::string cartridge;
    std::string script;
  } cases[] = {
      {false, {}, run, false, "", ""},
      {false, {"DEMO.NES"}, run, true, "DEMO.NES", ""},
      {false, {"/home/me/My Games/game.nes"}, run, true, "/home/me/My Games/game.nes", ""},
      {false, {"--", "-ODD.NES"}, run, true, "-ODD.NES", ""},
      {false, {"--", "--help"}, run, true, "--help", ""},
      {false, {"-h"}, CommandLineAction::Help, false, "", ""},
      {false, {"--version"}, CommandLineAction::Version, false, "", ""},
      {false, {"-ODD.NES"}, refuse, false, "", ""},
      {false, {"A.NES", "B.NES"}, refuse, false, "", ""},
      {false, {"A.NES", "--", "B.NES"}, refuse, false, "", ""},
      {true, {"run.txt"}, run, false, "", "run.txt"},
      {true, {"--cartridge", "DEMO.NES", "run.txt"}, run, true, "DEMO.NES", "run.txt"},
      {true, {"--cartridge", "-ODD.NES", "--", "-run.txt"}, run, true, "-ODD.NES", "-run.txt"},
      {true, {"--cartridge"}, refuse, false, "", ""},
      {true, {"--cartridge", "A.NES"}, refuse, false, "", ""},
      {true, {"run.txt", "more.txt"}, refuse, false, "", ""},
      {true, {"-h"}, refuse, false, "", ""},
      {true, {"--help"}, CommandLineAction::Help, false, "", ""},
  };
  for (const auto& c : cases) {
    // All rows share the same checks, so the rebuilt command line tells which one failed.
    std::string shown = c.headless ? "quazmir-headless" : "quazmir";
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const CommandLineRequest request =
        c.headless ? ReadHeadlessArguments(c.arguments) : ReadWindowArguments(c.arguments);
    EXPECT_EQ(request.action, c.action) << shown;
    EXPECT_EQ(request.problem.empty(), c.action != refuse) << shown;
    // In refused rows the last three fields are only fillers and are not compared.
    if (c.action == refuse) continue;
    EXPECT_EQ(request.cartridgeGiven, c.given) << shown;
    EXPECT_EQ(request.cartridge, c.cartridge) << shown;
    EXPECT_EQ(request.script, c.script) << shown;
  }
}

// The headless runner's help names every command a script may use.
TEST_F(CommandLineTest, HeadlessHelpNamesEveryScriptCommand) {
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--help"), 0);
  for (const char* command : {"type TEXT", "key NAME", "hold NAME", "release NAME", "polls N",
                              "screenshot FILE", "stats FILE", "audio FILE", "stop"}) {
    // The two leading spaces tie the match to an indented entry, so "stop" inside a sentence does
    // not count.
    EXPECT_NE(out_.find("  " + std::string(command)), std::string::npos) << command;
  }
  EXPECT_NE(out_.find("--cartridge NAME"), std::string::npos) << out_;
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--version"), 0);
  EXPECT_EQ(out_.rfind("QUAZMIR v", 0), 0u) << out_;
  EXPECT_EQ(Run(QUAZMIR_HEADLESS, "--cartridge"), 2);
  EXPECT_NE(err_.find("usage: quazmir-headless [--cartridge NAME] SCRIPT"), std::string::npos)
      << err_;
}

}  // namespace
}  // namespace quazmir
