// The player's settings file: every setting, each kind of line that is
// skipped, a cartridge's section over the common lines, the command line
// over the file, and rewrites that keep every other line.
#include "window/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quazmir {
namespace {

constexpr int kA = 0, kB = 1, kSelect = 2, kStart = 3, kUp = 4, kLeft = 6;

// Covers both stages of a load: ParseSettings keeps what the lines say, with an optional value per
// setting, and ResolveSettings then turns that into the values in force.
TEST(Settings, EverySettingIsTaken) {
  const SettingsFile file = ParseSettings(
      "# the player's own\n"
      "machine = true-picture\n"
      "picture = designed\n"
      "volume = 40\n"
      "scale = 3\n"
      "fullscreen = yes\n"
      "joypad1.a = Z\n"
      "joypad1.up = Keypad 8\n"
      "joypad2.start = return\n"
      "gamepad1.b = x\n"
      "gamepad2.select = leftshoulder\n");
  EXPECT_TRUE(file.skipped.empty());
  const SettingValues& values = file.common;
  EXPECT_EQ(values.machine, MachineSetting::TruePicture);
  EXPECT_EQ(values.consolePicture, false);
  EXPECT_EQ(values.volume, 40);
  EXPECT_EQ(values.scale, 3);
  EXPECT_EQ(values.fullscreen, true);
  // Key names are matched whatever their case: "return" below gives SDLK_RETURN just as "Z" gives
  // SDLK_z here.
  EXPECT_EQ(values.keys[0][kA], SDLK_z);
  EXPECT_EQ(values.keys[0][kUp], SDLK_KP_8);
  EXPECT_EQ(values.keys[1][kStart], SDLK_RETURN);
  // A button without a line stays empty, which is not the same as SDLK_UNKNOWN: empty leaves the
  // designed key in place, while SDLK_UNKNOWN marks a button left with no key.
  EXPECT_FALSE(values.keys[0][kB].has_value());
  EXPECT_EQ(values.padButtons[0][kB], SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(values.padButtons[1][kSelect], SDL_CONTROLLER_BUTTON_LEFTSHOULDER);

  // The empty section name asks for the common lines alone, and the empty braces are a command
  // line that sets nothing.
  const EffectiveSettings now = ResolveSettings(file, "", {});
  EXPECT_EQ(now.machine, MachineSetting::TruePicture);
  EXPECT_FALSE(now.consolePicture);  // the picture line over the machine's own
  EXPECT_EQ(now.volume, 40);
  EXPECT_TRUE(now.fullscreen);
}

// A bad line costs just itself: it is reported by its number and reason, and reading goes on with
// the next line.
TEST(Settings, BadLinesAreNamedAndSkipped) {
  const struct {
    const char* line;
    // Just the middle of the message; the check below puts the file name and line number before it
    // and ", skipped" after it.
    const char* reason;
  } cases[] = {
      {"colour = blue", "there is no setting colour"},
      {"joypad3.a = M", "there is no setting joypad3.a"},
      {"joypad1.turbo = M", "there is no setting joypad1.turbo"},
      {"volume = 150", "volume 150 is not 0 to 100"},
      {"volume = -1", "volume -1 is not 0 to 100"},
      {"volume = loud", "volume loud is not 0 to 100"},
      {"scale = 0", "scale 0 is not 1 to 4"},
      {"machine = console", "machine console is not one of designed, true-picture, true-console"},
      {"picture = sharp", "picture sharp is not one of designed, console"},
      {"fullscreen = maybe", "fullscreen maybe is not one of yes, no, on, off, true, false"},
      {"joypad1.a = Nokey", "joypad1.a: no key is named Nokey"},
      {"joypad1.a = Escape", "joypad1.a: Escape is a key of the window's own"},
      {"joypad1.b = F1", "joypad1.b: F1 is a key of the window's own"},
      {"joypad2.a = F12", "joypad2.a: F12 is a key of the window's own"},
      {"joypad1.start = Pause", "joypad1.start: Pause is a key of the window's own"},
      {"joypad1.select = Backspace", "joypad1.select: Backspace is a key of the window's own"},
      {"joypad2.select = `", "joypad2.select: ` is a key of the window's own"},
      {"joypad1.select = -", "joypad1.select: - is a key of the window's own"},
      {"joypad1.select = =", "joypad1.select: = is a key of the window's own"},
      {"gamepad1.a = trigger", "gamepad1.a: no gamepad button is named trigger"},
      {"just some words", "it is no name = value"},
      {"[GAME.NES-00000000", "it is no [section]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line is the third; the lines around it are still taken.
    const SettingsFile file =
        ParseSettings(std::string("volume = 30\n; comment\n") + c.line + "\nscale = 2\n");
    // An assertion that stops the case, since skipped[0] is read next and would be out of range in
    // an empty list.
    ASSERT_EQ(file.skipped.size(), 1u);
    EXPECT_EQ(SkippedText(file.skipped[0]),
              std::string("quazmir.conf line 3: ") + c.reason + ", skipped");
    EXPECT_EQ(file.common.volume, 30);
    EXPECT_EQ(file.common.scale, 2);
  }
}

// One key can't press two buttons, even on different joypads. Within a section the first line
// wins, and "z" counts as the same key as "Z".
TEST(Settings, AKeyTwiceInASectionIsSkippedTheSecondTime) {
  const SettingsFile file = ParseSettings("joypad1.a = Z\njoypad2.b = z\n");
  ASSERT_EQ(file.skipped.size(), 1u);
  EXPECT_EQ(SkippedText(file.skipped[0]),
            "quazmir.conf line 2: joypad2.b: Z is joypad 1 a already, skipped");
  // The refused line leaves the button empty, as if it had no line at all.
  EXPECT_FALSE(file.common.keys[1][kB].has_value());
}

TEST(Settings, AnIndentedLineIsASettingOfItsOwn) {
  const std::string text =
      "volume = 50\n"
      "    scale = 3\n"
      "[DEMO.NES-f53ce472]\n"
      "  picture = console\n"
      "\tvolume = 20\n";
  const SettingsFile file = ParseSettings(text);
  // The message is evaluated only when the check fails, so skipped[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(file.skipped.empty()) << SkippedText(file.skipped[0]);
  EXPECT_EQ(file.common.scale, 3);
  const EffectiveSettings demo = ResolveSettings(file, "DEMO.NES-f53ce472", {});
  EXPECT_TRUE(demo.consolePicture);
  EXPECT_EQ(demo.volume, 20);
  // The rewrite's line, indented as it was, is read back.
  const SettingsFile rewritten =
      ParseSettings(RewriteSetting(text, "DEMO.NES-f53ce472", "volume", "30"));
  // A result of 20 would mean the old tabbed line still counts, and 50 that the section's line was
  // lost and the common one took over.
  EXPECT_EQ(ResolveSettings(rewritten, "DEMO.NES-f53ce472", {}).volume, 30);
}

// Sections are laid over the common lines setting by setting, so one that names only some settings
// inherits the rest. Keys need more care, because a key the section gives to one button may
// already belong to another in the common lines.
TEST(Settings, ACartridgeSectionOverridesTheCommonLines) {
  const SettingsFile file = ParseSettings(
      "volume = 50\n"
      "joypad1.a = Z\n"
      "joypad1.b = X\n"
      "[DEMO.NES-f53ce472]\n"
      "picture = console\n"
      "volume = 20\n"
      "joypad1.start = x\n"
      "[OTHER.NES-00000000]\n"
      "volume = 90\n");
  EXPECT_TRUE(file.skipped.empty());
  const EffectiveSettings demo = ResolveSettings(file, "DEMO.NES-f53ce472", {});
  EXPECT_TRUE(demo.consolePicture);
  EXPECT_EQ(demo.volume, 20);
  EXPECT_EQ(demo.keys[0][kA], SDLK_z);      // from the common lines
  EXPECT_EQ(demo.keys[0][kStart], SDLK_x);  // the section's, taken from B
  // X was B's key in the common lines and the section gives it to Start. B is left with no key
  // instead of going back to its designed one. Inside a single section the second use would have
  // been skipped instead.
  EXPECT_EQ(demo.keys[0][kB], SDLK_UNKNOWN);
  // A cartridge without a section gets the common lines unchanged: X is still B's key, and neither
  // the 20 nor the 90 of the other sections leaks in.
  const EffectiveSettings unknown = ResolveSettings(file, "NEW.NES-12345678", {});
  EXPECT_FALSE(unknown.consolePicture);
  EXPECT_EQ(unknown.volume, 50);
  EXPECT_EQ(unknown.keys[0][kB], SDLK_x);
  EXPECT_FALSE(unknown.keys[0][kLeft].has_value());  // the designed key
}

// Neither the first nor the last closing bracket can be taken blindly: the first would cut the
// name at "GAME (U) [!", and the last would take in the comment "; the demo [mine]". A semicolon
// directly after a bracket, as in "A[1];X", still belongs to the name.
TEST(Settings, ACartridgesNameMayHoldBrackets) {
  const struct {
    const char* header;
    const char* section;
  } cases[] = {
      {"[GAME (U) [!].NES-1a2b3c4d]", "GAME (U) [!].NES-1a2b3c4d"},
      {"[A[1];X.NES-f53ce472]", "A[1];X.NES-f53ce472"},
      {"[DEMO.NES-f53ce472] ; the demo [mine]", "DEMO.NES-f53ce472"},
      {"[DEMO.NES-f53ce472]  # the demo", "DEMO.NES-f53ce472"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string text = std::string(c.header) + "\npicture = console\n";
    const SettingsFile file = ParseSettings(text);
    EXPECT_TRUE(file.skipped.empty());
    // The picture is the designed one by default, so true here proves that the line was filed
    // under exactly this section name.
    EXPECT_TRUE(ResolveSettings(file, c.section, {}).consolePicture);
    // The rewrite finds the same section.
    EXPECT_EQ(RewriteSetting(text, c.section, "picture", "designed"),
              std::string(c.header) + "\npicture = designed\n");
  }
}

TEST(Settings, ASectionIsNamedWithoutTheSpacesInItsBrackets) {
  const std::string text = "[ DEMO.NES-f53ce472 ]\npicture = console\n";
  EXPECT_TRUE(ResolveSettings(ParseSettings(text), "DEMO.NES-f53ce472", {}).consolePicture);
  // The rewrite changes the line the reading takes.
  const std::string rewritten = RewriteSetting(text, "DEMO.NES-f53ce472", "picture", "designed");
  // The header keeps its inner spaces as typed. A rewrite that compared the raw text would not
  // find the section and would add a second one at the end.
  EXPECT_EQ(rewritten, "[ DEMO.NES-f53ce472 ]\npicture = designed\n");
  EXPECT_FALSE(ResolveSettings(ParseSettings(rewritten), "DEMO.NES-f53ce472", {}).consolePicture);
}

TEST(Settings, AByteOrderMarkIsNoPartOfTheFirstLine) {
  // The UTF-8 byte order mark, which some editors put at the start of a text file.
  const std::string mark = "\xEF\xBB\xBF";
  // Both kinds of first line would break if the mark stuck to them: the comment would be reported
  // as no name = value, and the header would not open its section.
  for (const std::string first : {"# mine", "[A.NES-00000000]"}) {
    SCOPED_TRACE(first);
    const std::string text = mark + first + "\nvolume = 20\n";
    EXPECT_TRUE(ParseSettings(text).skipped.empty());
    // A first line that is a header puts the volume in that section, otherwise it is a common
    // line. Either way the mark must still be the first thing in the rewritten text.
    EXPECT_EQ(RewriteSetting(text, first[0] == '[' ? "A.NES-00000000" : "", "volume", "30"),
              mark + first + "\nvolume = 30\n");
  }
}

// The order of precedence for the picture: a machine on the command line, then a picture line in
// the file, then the machine line in the file.
TEST(Settings, TheCommandLineBeatsTheFile) {
  const SettingsFile file =
      ParseSettings("machine = designed\n[GAME.NES-abcdef01]\npicture = designed\n");
  const CommandLineSettings truePicture{MachineSetting::TruePicture};
  const EffectiveSettings game = ResolveSettings(file, "GAME.NES-abcdef01", truePicture);
  EXPECT_EQ(game.machine, MachineSetting::TruePicture);
  // The machine asked for on the command line brings its own picture with it, even over the
  // section's "picture = designed"; without it, the next check gets the designed picture.
  EXPECT_TRUE(game.consolePicture);
  EXPECT_FALSE(ResolveSettings(file, "GAME.NES-abcdef01", {}).consolePicture);
  // The console's machine draws the console's own picture too.
  const SettingsFile console = ParseSettings("machine = true-console\n");
  const EffectiveSettings now = ResolveSettings(console, "", {});
  EXPECT_EQ(now.machine, MachineSetting::TrueConsole);
  EXPECT_TRUE(now.consolePicture);
}

TEST(Settings, ARewriteKeepsEveryOtherLine) {
  const std::string text =
      "# my settings\n"
      "volume = 50   ; quiet at night\n"
      "my own line the program does not know\n"
      "unknown = kept\n"
      "\n"
      "[DEMO.NES-f53ce472]\n"
      "; the demo\n"
      "picture = designed\n"
      "\n"
      "[OTHER.NES-00000000]\n"
      "scale = 2\n";
  // Each rewrite is the text with one part changed: from becomes to.
  const struct {
    const char* what;
    // Empty for the common lines above the first header.
    const char* section;
    const char* name;
    const char* value;
    // Must occur in the text, and its first occurrence must be the one meant: the expected text is
    // built by replacing what find returns, and replace throws if nothing is found.
    std::string from;
    std::string to;
  } cases[] = {
      {"a common line replaced", "", "volume", "70", "volume = 50   ; quiet at night\n",
       "volume = 70\n"},
      {"a common line added after the last one", "", "scale", "3", "unknown = kept\n",
       "unknown = kept\nscale = 3\n"},
      {"a section's line replaced", "DEMO.NES-f53ce472", "picture", "console",
       "picture = designed\n", "picture = console\n"},
      {"a line added to a section", "OTHER.NES-00000000", "picture", "console", "scale = 2\n",
       "scale = 2\npicture = console\n"},
      {"a new section at the end", "NEW.NES-12345678", "picture", "console", "scale = 2\n",
       "scale = 2\n\n[NEW.NES-12345678]\npicture = console\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = text;
    expected.replace(expected.find(c.from), c.from.size(), c.to);
    // A replaced line loses its trailing comment. A new common line goes after the last common
    // line, before the blank one, since at the end of the file it would belong to the last
    // section.
    EXPECT_EQ(RewriteSetting(text, c.section, c.name, c.value), expected);
  }
  EXPECT_EQ(RewriteSetting("", "", "volume", "10"), "volume = 10\n");
  // With no common lines yet, the new one goes above the first header; below it, it would be read
  // as that section's setting.
  EXPECT_EQ(RewriteSetting("[A.NES-00000000]\nscale = 1\n", "", "volume", "10"),
            "volume = 10\n[A.NES-00000000]\nscale = 1\n");
  // The indent and the carriage return of the old line both survive, so a file with CRLF line ends
  // keeps them.
  EXPECT_EQ(RewriteSetting("  volume = 5\r\n", "", "volume", "10"), "  volume = 10\r\n");
}

// The file itself: read from the settings folder, written whole when a
// setting changes, what it said before kept.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("quazmir-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old != nullptr ? old : "";
    // Kept apart from the saved text, so that a variable set to nothing is restored as such and
    // not removed.
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // The player's settings are global, so each test clears them before and after itself.
    ResetPlayerSettings();
  }
  void TearDown() override {
    if (hadConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    ResetPlayerSettings();
    std::filesystem::remove_all(folder_);
  }
  void WriteSettings(const std::string& text) const {
    std::filesystem::create_directories(folder_ / "quazmir");
    std::ofstream out(folder_ / "quazmir" / "quazmir.conf");
    out << text;
  }
  // Loads the settings; what they said on standard error.
  static std::string LoadedErrors() {
    testing::internal::CaptureStderr();
    LoadPlayerSettings({});
    return testing::internal::GetCapturedStderr();
  }
  std::string ReadBack() const {
    std::ifstream in(folder_ / "quazmir" / "quazmir.conf");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
  std::string oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(SettingsFileTest, AChangeWritesTheFileWholeAndKeepsItsLines) {
  WriteSettings("# mine\nvolume = 150\nfullscreen = no\n");
  EXPECT_EQ(LoadedErrors(), "quazmir: quazmir.conf line 2: volume 150 is not 0 to 100, skipped\n");
  // The one volume line was skipped, so this is the volume without any line, not 150 cut down to
  // the limit.
  EXPECT_EQ(playerSettings.now.volume, 100);
  StartCartridgeSettings("DEMO.NES-f53ce472");
  std::string reason;
  // True changes the section of the cartridge named by StartCartridgeSettings, which therefore has
  // to come first; false changes the common lines.
  ASSERT_TRUE(ChangeSetting(true, "picture", "console", reason)) << reason;
  ASSERT_TRUE(ChangeSetting(false, "volume", "60", reason)) << reason;
  // The bad "volume = 150" is itself the line replaced, so no second volume line appears.
  EXPECT_EQ(ReadBack(),
            "# mine\nvolume = 60\nfullscreen = no\n\n[DEMO.NES-f53ce472]\npicture = console\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "quazmir" / "quazmir.conf.new"));
  // The next start reads what was written.
  LoadPlayerSettings({});
  StartCartridgeSettings("DEMO.NES-f53ce472");
  EXPECT_TRUE(playerSettings.now.consolePicture);
  EXPECT_EQ(playerSettings.now.volume, 60);
}

TEST_F(SettingsFileTest, AChangeKeepsTheLinesWrittenSinceTheStart) {
  WriteSettings("volume = 50\n");
  LoadPlayerSettings({});
  WriteSettings("volume = 50\n# written while the game ran\nscale = 3\n");
  std::string reason;
  // The file is read again at the change. Rewriting the text loaded at the start would drop the
  // scale line added since.
  ASSERT_TRUE(ChangeSetting(false, "volume", "60", reason)) << reason;
  EXPECT_EQ(ReadBack(), "volume = 60\n# written while the game ran\nscale = 3\n");
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNotWrittenOver) {
  // Larger than any settings file is.
  const std::string text = "# " + std::string(1 << 20, 'x') + "\nvolume = 10\n";
  WriteSettings(text);
  const std::string errors = LoadedErrors();
  EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;
  std::string reason;
  // Treating an unreadable file as an empty one would replace all of the player's lines with a
  // single new one, so the change fails and gives its reason.
  EXPECT_FALSE(ChangeSetting(false, "volume", "30", reason));
  EXPECT_NE(reason.find("cannot be read"), std::string::npos) << reason;
  EXPECT_EQ(ReadBack(), text);
}

TEST_F(SettingsFileTest, AMissingFileIsMadeWithItsFolder) {
  LoadPlayerSettings({});
  // No file is an ordinary first start, unlike one that can't be read: nothing is reported, and
  // the first change creates both the quazmir folder and the file.
  EXPECT_TRUE(playerSettings.file.skipped.empty());
  std::string reason;
  ASSERT_TRUE(ChangeSetting(false, "volume", "30", reason)) << reason;
  EXPECT_EQ(ReadBack(), "volume = 30\n");
}

TEST_F(SettingsFileTest, ALinkAtTheFileIsNotWrittenThrough) {
  std::filesystem::create_directories(folder_ / "quazmir");
  const std::filesystem::path target = folder_ / "elsewhere";
  {
    // The block closes the stream, so the text is on disk before the settings are loaded through
    // the link.
    std::ofstream out(target);
    out << "volume = 10\n";
  }
  std::filesystem::create_symlink(target, folder_ / "quazmir" / "quazmir.conf");
  const std::string errors = LoadedErrors();
  // The link is refused at reading too, although its target holds a valid setting.
  EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;
  std::string reason;
  EXPECT_FALSE(ChangeSetting(false, "volume", "30", reason));
  EXPECT_FALSE(reason.empty());
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  // Read through the target's own path, to show that the refused change did not reach the file
  // behind the link.
  EXPECT_EQ(text.str(), "volume = 10\n");
}

}  // namespace
}  // namespace quazmir
