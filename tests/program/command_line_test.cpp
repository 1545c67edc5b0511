// The arguments of the two programs, read: options, the cartridge name, the
// headless runner's script, "--" ending the options, and what is refused.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/picture/true_picture.h"

namespace quazmir {
namespace {

// Runs each row through the reader of its program and compares the request field by field. The
// rows fix some rules that are easy to break: after "--" even an option's spelling is a name,
// "--cartridge" takes the next argument even if it begins with a dash, the headless runner needs
// exactly one script, and it refuses "-h" while it accepts "--help".
TEST(CommandLineArguments, OptionsNamesAndTheirEnd) {
  using Args = std::vector<std::string>;
  const CommandLineAction run = CommandLineAction::Run;
  const CommandLineAction refuse = CommandLineAction::Refuse;
  const struct {
    bool headless;
    Args arguments;
    CommandLineAction action;
    bool given;
    std::string cartridge;
    std::string script;
    // These defaults let the rows that concern neither option leave both out.
    bool truePicture = false;
    bool trueConsole = false;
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
      {false, {"--true-picture", "DEMO.NES"}, run, true, "DEMO.NES", "", true},
      {false, {"--", "--true-picture"}, run, true, "--true-picture", "", false},
      {true, {"--true-picture", "run.txt"}, run, false, "", "run.txt", true},
      {true, {"run.txt", "--true-picture"}, run, false, "", "run.txt", true},
      {true, {"--true-picture"}, refuse, false, "", ""},
      {false, {"--true-console", "DEMO.NES"}, run, true, "DEMO.NES", "", false, true},
      {false, {"--", "--true-console"}, run, true, "--true-console", "", false, false},
      {true, {"run.txt", "--true-console"}, run, false, "", "run.txt", false, true},
      {true, {"--true-console"}, refuse, false, "", ""},
  };
  for (const auto& c : cases) {
    // Rebuilds the command line as it would be typed, so a failure names its row.
    std::string shown = c.headless ? "quazmir-headless" : "quazmir";
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const CommandLineRequest request =
        c.headless ? ReadHeadlessArguments(c.arguments) : ReadWindowArguments(c.arguments);
    EXPECT_EQ(request.action, c.action) << shown;
    // A problem text must be there exactly when the arguments are refused.
    EXPECT_EQ(request.problem.empty(), c.action != refuse) << shown;
    // The other fields of a refused request are not checked, so the blanks in those rows promise
    // nothing.
    if (c.action == refuse) continue;
    EXPECT_EQ(request.cartridgeGiven, c.given) << shown;
    EXPECT_EQ(request.cartridge, c.cartridge) << shown;
    EXPECT_EQ(request.script, c.script) << shown;
    EXPECT_EQ(request.truePicture, c.truePicture) << shown;
    EXPECT_EQ(request.trueConsole, c.trueConsole) << shown;
  }
}

// The console's machine draws the console's own picture; without it both
// stay off.
TEST(CommandLineArguments, TrueConsoleAlsoChoosesTheTruePicture) {
  for (const bool console : {false, true}) {
    // Reading "--true-console" sets only trueConsole in the request, as the table above shows with
    // truePicture false. The picture is switched on when NameCartridge applies the request to the
    // program's state, so this test has to go through both calls.
    NameCartridge(ReadWindowArguments(console ? std::vector<std::string>{"--true-console"}
                                              : std::vector<std::string>{}));
    EXPECT_EQ(trueConsole, console);
    EXPECT_EQ(truePicture, console);
  }
  // Both settings outlive the test, so an empty command line puts them back to off for the tests
  // that run after it.
  NameCartridge(ReadWindowArguments({}));
}

}  // namespace
}  // namespace quazmir
