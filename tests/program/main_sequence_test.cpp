// The whole program on headless scripts: set-up, title, loading, the
// controls screen, the starting keys and the ways out.
#include "program/main_sequence.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

constexpr int kBank = 16384;
constexpr int kCharacterRom = 8192;
constexpr int kScriptRanOut = 3;

// The prompt box of the title screen, where the loader's messages and the
// bar stand.
ShownPicture Box(const ShownPicture& picture) { return test::Crop(picture, 48, 232, 591, 311); }

// A pattern of the file offset, so that misplaced bytes show.
uint8_t Pattern(int offset) {
  return static_cast<uint8_t>((offset * 7 + (offset >> 8) * 13) & 0xFF);
}

// A cartridge whose code at $8000 stores $42 at $0010 and then waits in a
// loop; its vectors all point at $8000.
test::Bytes Cartridge(uint8_t banks) {
  test::Bytes image = {'N', 'E', 'S', 0x1A, banks, 1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int programSize = banks * kBank;
  for (int i = 0; i < programSize + kCharacterRom; ++i) image.push_back(Pattern(16 + i));
  const test::Bytes code = {0xA9, 0x42, 0x85, 0x10, 0x4C, 0x04, 0x80};
  std::copy(code.begin(), code.end(), image.begin() + 16);
  for (int vector = programSize - 6; vector < programSize; vector += 2) {
    image[16 + vector] = 0x00;
    image[16 + vector + 1] = 0x80;
  }
  return image;
}

test::Bytes Slice(const test::Bytes& bytes, size_t from, size_t count) {
  return test::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

class MainSequenceTest : public test::ProgramTest {
 protected:
  // The program installed in C:\QUAZMIR and the data file naming it.
  void Install() {
    InstallCompanion("QUAZMIR");
    WriteDataFile("C:\\QUAZMIR");
  }

  void InstallCartridge(const std::string& name, const test::Bytes& image) {
    WriteFile("QUAZMIR/" + name, image);
  }

  // Up to the controls screen with the cartridge GAME.NES.
  std::string LoadGame() { return "type GAME.NES\nkey ENTER\n"; }

  static bool IsPromptScreen(const ShownPicture& picture) {
    // The title picture covers the top half; the text screens leave it black.
    return test::PixelAt(picture, 320, 100) == test::Rgb{0, 0, 0} &&
           test::PixelAt(picture, 320, 300) == test::Rgb{0, 0, 0};
  }
};

TEST_F(MainSequenceTest, FirstStartWithExit) {
  ASSERT_EQ(Run(Shot("setup") + "type exit\nkey ENTER\n"), kStatusOrderlyEnd) << messages_;
  EXPECT_EQ(ReadFile("QUAZMIR.DAT").size(), 0u);
  EXPECT_TRUE(test::MatchesGolden(Picture("setup"), "app_first_time_setup"));
}

TEST_F(MainSequenceTest, FirstStartWithADirectoryReachesTheTitle) {
  InstallCompanion("QUAZMIR");
  ASSERT_EQ(Run("type c:\\quazmir\nkey ENTER\n" + Shot("title") + "stop\n"), 0) << messages_;
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\QUAZMIR")));
  EXPECT_EQ(CurrentDirectory(), "C:\\QUAZMIR");
  EXPECT_FALSE(IsPromptScreen(Picture("title")));
}

// The window offers C:\QUAZMIR when the companion files are there: Enter
// takes it, and Backspace edits it as a typed answer.
TEST_F(MainSequenceTest, FirstStartOffersTheCompanionFolderAsTyped) {
  InstallCompanion("QUAZMIR");
  installation.offerCompanionFolder = true;
  ASSERT_EQ(Run(Shot("setup") + "key ENTER\n" + Shot("title") + "stop\n"), 0) << messages_;
  EXPECT_TRUE(test::MatchesGolden(Picture("setup"), "app_first_time_setup_offered"));
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\QUAZMIR")));
  EXPECT_FALSE(IsPromptScreen(Picture("title")));

  // Edited to another folder that holds them.
  Restart();
  std::filesystem::remove(DrivePath("QUAZMIR.DAT"));
  InstallCompanion("QUAZMIR2");
  installation.offerCompanionFolder = true;
  ASSERT_EQ(Run("key BACKSPACE BACKSPACE\ntype IR2\nkey ENTER\nstop\n"), 0) << messages_;
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\QUAZMIR2")));

  // Without the companion files, or headless, nothing is offered.
  for (const bool offered : {true, false}) {
    Restart();
    std::filesystem::remove_all(DrivePath("QUAZMIR"));
    std::filesystem::remove(DrivePath("QUAZMIR.DAT"));
    if (!offered) InstallCompanion("QUAZMIR");
    installation.offerCompanionFolder = offered;
    ASSERT_EQ(Run(Shot("bare") + "type exit\nkey ENTER\n"), kStatusOrderlyEnd) << messages_;
    EXPECT_TRUE(test::MatchesGolden(Picture("bare"), "app_first_time_setup"));
  }
}

TEST_F(MainSequenceTest, WrongStoredDirectoryAsksThreeTimes) {
  InstallCompanion("QUAZMIR");
  WriteDataFile("C:\\NOWHERE");
  const std::string script = Shot("p1") + "type C:\\WRONG1\nkey ENTER\n" + Shot("p2") +
                             "type C:\\WRONG2\nkey ENTER\n" + Shot("p3") +
                             "type C:\\QUAZMIR\nkey ENTER\n" + Shot("title") + "stop\n";
  ASSERT_EQ(Run(script), 0) << messages_;
  EXPECT_TRUE(test::MatchesGolden(Picture("p1"), "app_directory_prompt"));
  // Each prompt clears the screen: the three look the same.
  EXPECT_EQ(Picture("p2").rgb, Picture("p1").rgb);
  EXPECT_EQ(Picture("p3").rgb, Picture("p1").rgb);
  EXPECT_FALSE(IsPromptScreen(Picture("title")));
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\QUAZMIR")));
}

TEST_F(MainSequenceTest, MissingFontAsksOnceAndLeavesNoEmptyFont) {
  Install();
  std::filesystem::remove(DrivePath("QUAZMIR/FONT0001.DSF"));
  InstallCompanion("GOOD");
  ASSERT_EQ(Run(Shot("p1") + "type C:\\GOOD\nkey ENTER\n" + Shot("title") + "stop\n"), 0)
      << messages_;
  EXPECT_TRUE(IsPromptScreen(Picture("p1")));
  EXPECT_FALSE(IsPromptScreen(Picture("title")));
  EXPECT_FALSE(Exists("QUAZMIR/FONT0001.DSF"));
  EXPECT_EQ(CurrentDirectory(), "C:\\GOOD");
}

TEST_F(MainSequenceTest, MissingOrEmptyPictureEndsOnTheMissingFilesScreen) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty picture" : "missing picture");
    Restart();
    Install();
    if (empty) {
      WriteFile("QUAZMIR/QUAZMIR.BMP", {});
    } else {
      std::filesystem::remove(DrivePath("QUAZMIR/QUAZMIR.BMP"));
    }
    ASSERT_EQ(Run(""), kStatusAfterError) << messages_;
    EXPECT_FALSE(Exists("QUAZMIR/QUAZMIR.BMP"));
    EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "app_missing_files"));
  }
}

TEST_F(MainSequenceTest, InvalidCartridgesEndTheProgram) {
  struct Case {
    const char* typed;
    test::Bytes* contents;  // null: no such file
  };
  test::Bytes empty;
  test::Bytes badMagic = {'N', 'E', 'S', 0x00, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
  const Case cases[] = {{"NOPE.NES", nullptr},
                        {"C:\\NODIR\\NOPE.NES", nullptr},
                        {"EMPTY.NES", &empty},
                        {"BAD.NES", &badMagic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Restart();
    Install();
    const std::string name = std::string(c.typed).substr(std::string(c.typed).rfind('\\') + 1);
    if (c.contents != nullptr) InstallCartridge(name, *c.contents);
    ASSERT_EQ(Run(std::string("type ") + c.typed + "\nkey ENTER\n"), kStatusAfterError)
        << messages_;
    EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
    if (c.contents != nullptr) {
      EXPECT_EQ(ReadFile("QUAZMIR/" + name), *c.contents);
    } else {
      EXPECT_FALSE(Exists("QUAZMIR/" + name));
    }
  }
  // The last one: the header message on the title screen.
  EXPECT_TRUE(test::MatchesGolden(Box(CaptureShownPicture()), "app_bad_header"));
}

TEST_F(MainSequenceTest, ThirtyTwoKilobyteCartridgeIsLoaded) {
  Install();
  const test::Bytes image = Cartridge(2);
  InstallCartridge("GAME.NES", image);
  ASSERT_EQ(Run("type   c:\\quazmir\\game.nes \nkey ENTER\n" + Shot("loaded") + "stop\n"), 0)
      << messages_;
  EXPECT_EQ(cartridgeName, "GAME.NES");
  EXPECT_TRUE(test::MatchesGolden(Box(Picture("loaded")), "app_loading_done"));

  EXPECT_EQ(ReadFile("QUAZMIR/PRGROM.tmp"), Slice(image, 16, 2 * kBank));
  const test::Bytes pictureMemory = ReadFile("QUAZMIR/PPU-MEM.tmp");
  ASSERT_EQ(pictureMemory.size(), 16384u);
  EXPECT_EQ(Slice(pictureMemory, 0, kCharacterRom), Slice(image, 16 + 2 * kBank, kCharacterRom));
  EXPECT_EQ(Slice(pictureMemory, kCharacterRom, 8192), test::Bytes(8192, 0));
  EXPECT_EQ(ReadFile("QUAZMIR/NES-RAM.tmp"), test::Bytes(2048, 0));
  EXPECT_EQ(ReadFile("QUAZMIR/SPR-RAM.tmp"), test::Bytes(256, 0));

  // Closing the window now removes the scratch files.
  RunCloseHandler();
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
}

TEST_F(MainSequenceTest, SixteenKilobyteCartridgeRunsFromEitherHalf) {
  Install();
  const test::Bytes image = Cartridge(1);
  InstallCartridge("GAME.NES", image);
  // The platform takes forward slashes too.
  ASSERT_EQ(Run("type c:/quazmir/game.nes\nkey ENTER\nkey ENTER\npolls 10\nstop\n"), 0)
      << messages_;
  EXPECT_EQ(cartridgeName, "GAME.NES");
  const test::Bytes bank = Slice(image, 16, kBank);
  const test::Bytes programRom = ReadFile("QUAZMIR/PRGROM.tmp");
  ASSERT_EQ(programRom.size(), 2u * kBank);
  EXPECT_EQ(Slice(programRom, 0, kBank), bank);
  EXPECT_EQ(Slice(programRom, kBank, kBank), bank);
  EXPECT_EQ(Slice(ReadFile("QUAZMIR/PPU-MEM.tmp"), 0, kCharacterRom),
            Slice(image, 16 + kBank, kCharacterRom));
  // The code was built for $8000 and reached through the reset vector.
  EXPECT_EQ(ReadFile("QUAZMIR/NES-RAM.tmp").at(0x10), 0x42);
}

TEST_F(MainSequenceTest, EscOnTheControlsScreenRemovesTheScratchFiles) {
  Install();
  InstallCartridge("GAME.NES", Cartridge(2));
  ASSERT_EQ(Run(LoadGame() + Shot("controls") + "key ESC\n" + Shot("wait") + "key SPACE\n"), 0)
      << messages_;
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
  EXPECT_EQ(Picture("wait").rgb, Picture("controls").rgb);
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Text80x25);
}

TEST_F(MainSequenceTest, EscInTheConsoleScreenWaitsForAKey) {
  Install();
  InstallCartridge("GAME.NES", Cartridge(2));
  // Without the last key the script runs out inside the shutdown's wait,
  // after the files are gone and with the console picture still shown.
  ASSERT_EQ(Run(LoadGame() + Shot("controls") + "key ENTER\npolls 5\nkey ESC\n" + Shot("wait")),
            kScriptRanOut);
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Mode13h);
  EXPECT_NE(Picture("wait").rgb, Picture("controls").rgb);

  Restart();
  ASSERT_EQ(Run(LoadGame() + "key ENTER\npolls 5\nkey ESC\nkey SPACE\n"), 0) << messages_;
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Text80x25);
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
}

TEST_F(MainSequenceTest, StartingKeys) {
  struct Case {
    const char* key;
    bool debugger;
    int16_t showFrameRate;
    VideoMode mode;
  };
  const Case cases[] = {
      {"F1", true, -1, VideoMode::Vga640x480},
      {"F2", false, 0, VideoMode::Mode13h},
      {"ENTER", false, -1, VideoMode::Mode13h},
      {"q", false, -1, VideoMode::Mode13h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Restart();
    Install();
    InstallCartridge("GAME.NES", Cartridge(2));
    // Space steps the debugger and is no joypad key on the console screen.
    ASSERT_EQ(
        Run(LoadGame() + "key " + c.key + "\npolls 3\nkey SPACE SPACE SPACE\npolls 3\nstop\n"), 0)
        << messages_;
    EXPECT_EQ(debuggerMode != DebuggerMode::ConsolePicture, c.debugger);
    EXPECT_EQ(showFrameRate, c.showFrameRate);
    EXPECT_EQ(CurrentVideoMode(), c.mode);
    EXPECT_EQ(ConsolePictureShown(), c.mode == VideoMode::Mode13h);
    EXPECT_EQ(ReadFile("QUAZMIR/NES-RAM.tmp").at(0x10), 0x42);
  }
}

// A cartridge named on the command line goes into the field as if typed:
// the program goes on to the controls screen, which looks as after typing.
TEST_F(MainSequenceTest, ANamedCartridgeIsTypedIntoTheFieldForTheUser) {
  Install();
  const test::Bytes image = Cartridge(2);
  InstallCartridge("GAME.NES", image);
  ASSERT_EQ(Run(LoadGame() + Shot("typed") + "stop\n"), 0) << messages_;
  const ShownPicture typed = Picture("typed");
  // Longer than the field: the loader still gets the whole name.
  const std::string deep = "QUAZMIR/" + std::string(40, 'D') + "/" + std::string(30, 'E');
  std::filesystem::create_directories(DrivePath(deep));
  WriteFile(deep + "/GAME.NES", image);
  const std::string names[] = {"game.nes", " c:\\quazmir\\GAME.NES ",
                               DrivePath(deep + "/game.nes").string()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Restart();
    namedCartridge = NamedCartridge{true, name};
    ASSERT_EQ(Run(Shot("named") + "stop\n"), 0) << messages_;
    EXPECT_EQ(cartridgeName, "GAME.NES");
    EXPECT_EQ(ReadFile("QUAZMIR/PRGROM.tmp"), Slice(image, 16, 2 * kBank));
    EXPECT_EQ(Picture("named").rgb, typed.rgb);
  }
  // A name the loader refuses ends as a typed one does.
  Restart();
  namedCartridge = NamedCartridge{true, "NOPE.NES"};
  EXPECT_EQ(Run(""), kStatusAfterError) << messages_;
}

// The program binary itself, on a script file, as the README shows it.
TEST_F(MainSequenceTest, HeadlessBinaryRunsTheWholeProgram) {
  InstallCompanion("QUAZMIR");
  InstallCartridge("GAME.NES", Cartridge(2));
  const std::string script = DrivePath("run.txt").string();
  std::ofstream(script)
      << "type C:\\QUAZMIR\nkey ENTER\ntype GAME.NES\nkey ENTER\nkey ENTER\npolls 30\n"
         "key ESC\nkey SPACE\n";
  const std::string command =
      "QUAZMIR_DRIVE_C='" + driveC_.string() + "' '" + QUAZMIR_HEADLESS + "' '" + script + "'";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 0);
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\QUAZMIR")));
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));

  std::ofstream(script) << "type NOPE.NES\nkey ENTER\n";
  const int refused = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(refused));
  EXPECT_EQ(WEXITSTATUS(refused), 1);

  // --cartridge types the name, so the script starts at the controls
  // screen; without the name its Enter would leave the field empty.
  std::ofstream(script) << "key ENTER\npolls 30\nkey ESC\nkey SPACE\n";
  const std::string named = "QUAZMIR_DRIVE_C='" + driveC_.string() + "' '" + QUAZMIR_HEADLESS +
                            "' --cartridge GAME.NES '" + script + "'";
  const int namedResult = std::system(named.c_str());
  ASSERT_TRUE(WIFEXITED(namedResult));
  EXPECT_EQ(WEXITSTATUS(namedResult), 0);
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
}

}  // namespace
}  // namespace quazmir
