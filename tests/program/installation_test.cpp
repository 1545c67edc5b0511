#include "program/installation.h"

#include <optional>
#include <vector>

#include "platform/files/dos_files.h"
#include "program/error_recovery.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {
namespace {

constexpr int kSetUpDone = 42;

// The codes that made the recovery ask for the directory, in order.
std::vector<int16_t> promptCodes;

void CountingRecovery(int16_t code) {
  if (code == kErrorPathNotFound || code == kErrorFontMissing) promptCodes.push_back(code);
  RecoverFromError(code);
}

// The start of the program up to the end of the set-up.
int SetUpOnly() {
  InstallErrorHandler(CountingRecovery);
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  SetUpInstallation();
  return kSetUpDone;
}

class InstallationTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    promptCodes.clear();
  }

  void Restart() {
    ProgramTest::Restart();
    promptCodes.clear();
  }

  static std::string Answers(const std::vector<std::string>& answers) {
    std::string script;
    for (const std::string& answer : answers) script += "type " + answer + "\nkey ENTER\n";
    return script;
  }
};

TEST_F(InstallationTest, FirstStartWithExitLeavesAnEmptyDataFile) {
  ASSERT_EQ(Run("type   exit  \nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  ASSERT_TRUE(Exists("QUAZMIR.DAT"));
  EXPECT_EQ(ReadFile("QUAZMIR.DAT").size(), 0u);
  EXPECT_EQ(TextRow(0), "ORBEKNES");
  EXPECT_EQ(TextRow(1), kMakersNotice);
  EXPECT_EQ(TextRow(2), "");
  EXPECT_EQ(TextRow(3), "**** First time setup ****");
  EXPECT_EQ(TextRow(4), "");
  EXPECT_EQ(TextRow(5),
            "Type the drive/directory path to this program or type EXIT to exit:   exit");

  // The next start asks again.
  Restart();
  ASSERT_EQ(Run("type EXIT\nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  EXPECT_NE(ScreenText().find("**** First time setup ****"), std::string::npos);
}

// EXIT ends the program inside the set-up; the set-up's context flags do
// not outlive it.
TEST_F(InstallationTest, AnEndInsideTheSetUpLeavesNoContextFlagSet) {
  WriteDataFile("C:\\NOWHERE");
  ASSERT_EQ(Run("type EXIT\nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  EXPECT_FALSE(recovery.settingUp);
  EXPECT_FALSE(recovery.openingDataFile);
}

TEST_F(InstallationTest, FirstStartStoresTheDirectoryAndLoadsTheFonts) {
  InstallCompanion("GAMES/EMU");
  ASSERT_EQ(Run("type c:\\games\\emu \nkey ENTER\n", SetUpOnly), kSetUpDone);

  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\GAMES\\EMU")));
  EXPECT_EQ(CurrentDirectory(), "C:\\GAMES\\EMU");
  EXPECT_TRUE(promptCodes.empty());
  for (int16_t handle : {kDataFileHandle, kFont0Handle, kFont1Handle}) EXPECT_FALSE(IsOpen(handle));
  const test::Bytes font1 = ReadFile("GAMES/EMU/FONT0001.DSF");
  EXPECT_TRUE(std::equal(std::begin(fontStore.glyphs[1][uint8_t{'A'}]),
                         std::end(fontStore.glyphs[1][uint8_t{'A'}]),
                         font1.begin() + 50 + 'A' * 16));
}

TEST_F(InstallationTest, GoodStoredDirectoryShowsNoScreen) {
  InstallCompanion("QUAZMIR");
  WriteDataFile("C:\\QUAZMIR");
  // An empty script: any prompt would end the run with status 3.
  ASSERT_EQ(Run("", SetUpOnly), kSetUpDone);
  EXPECT_EQ(ScreenText(), std::string(30, '\n'));
  EXPECT_EQ(CurrentDirectory(), "C:\\QUAZMIR");
}

struct PromptCase {
  const char* name;
  std::optional<test::Bytes> dataFile;  // none: the first start
  std::vector<std::string> answers;
  std::vector<int16_t> codes;
};

void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }

class InstallationPromptTest : public InstallationTest,
                               public ::testing::WithParamInterface<PromptCase> {};

TEST_P(InstallationPromptTest, AsksUntilTheFontsAreFound) {
  const PromptCase& c = GetParam();
  InstallCompanion("QUAZMIR");
  // A folder with only the first font.
  InstallCompanion("HALF");
  std::filesystem::remove(DrivePath("HALF/FONT0001.DSF"));
  if (c.dataFile) WriteFile("QUAZMIR.DAT", *c.dataFile);

  ASSERT_EQ(Run(Answers(c.answers), SetUpOnly), kSetUpDone) << messages_;
  EXPECT_EQ(promptCodes, c.codes);
  EXPECT_EQ(CurrentDirectory(), "C:\\QUAZMIR");
  const test::Bytes dataFile = ReadFile("QUAZMIR.DAT");
  ASSERT_EQ(dataFile.size(), 256u);
  EXPECT_EQ(test::Bytes(dataFile.begin() + 128, dataFile.end()), test::Record("C:\\QUAZMIR"));
  // The checks create absent font files and remove them again.
  for (const char* folder : {"", "HALF/"}) {
    EXPECT_FALSE(Exists(std::string(folder) + "FONT0001.DSF")) << folder;
  }
  EXPECT_FALSE(Exists("FONT0000.DSF"));
}

test::Bytes DamagedRecord() {
  test::Bytes record = test::Record("C:\\QUAZMIR");
  record[0] = 200;
  return record;
}

const std::vector<int16_t> kThreePrompts = {76, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationPromptTest,
    ::testing::Values(PromptCase{"SecondFontMissing",
                                 test::DataFileWith(test::Record("C:\\HALF")),
                                 {"C:\\QUAZMIR"},
                                 {255}},
                      PromptCase{"WrongDirectoryCostsThreePrompts",
                                 test::DataFileWith(test::Record("C:\\NOWHERE")),
                                 {"C:\\WRONG1", "c:\\wrong2", " c:\\quazmir "},
                                 kThreePrompts},
                      PromptCase{"DamagedRecordReadsAsEmpty",
                                 test::DataFileWith(DamagedRecord()),
                                 {"C:\\X", "C:\\Y", "C:\\QUAZMIR"},
                                 kThreePrompts},
                      PromptCase{"UnknownDrive",
                                 test::DataFileWith(test::Record("Q:\\GAMES")),
                                 {"C:\\X", "C:\\Y", "C:\\QUAZMIR"},
                                 kThreePrompts},
                      PromptCase{"EmptyFirstAnswer",
                                 std::nullopt,
                                 {"", "C:\\X", "C:\\Y", "C:\\QUAZMIR"},
                                 kThreePrompts},
                      PromptCase{"TooLongFirstAnswer",
                                 std::nullopt,
                                 {"C:\\" + std::string(130, 'A'), "C:\\X", "C:\\Y", "C:\\QUAZMIR"},
                                 kThreePrompts}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallationTest, ExitAtTheDirectoryPromptEnds) {
  WriteDataFile("C:\\NOWHERE");
  ASSERT_EQ(Run("type exit\nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  EXPECT_EQ(promptCodes, std::vector<int16_t>{76});
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\NOWHERE")));
  const std::string screen = ScreenText();
  EXPECT_NE(
      screen.find("**** The directory path now listed in C:\\QUAZMIR.DAT is either incorrect, or\n"
                  "some/all of the files necessary to run QUAZMIR are missing. *****\n\n"
                  "Type the drive/directory path to this program or type EXIT to exit: exit"),
      std::string::npos)
      << screen;
}

TEST_F(InstallationTest, DataFileThatCannotBeOpenedEndsWithAReason) {
  std::filesystem::create_directories(DrivePath("QUAZMIR.DAT"));
  ASSERT_EQ(Run("", SetUpOnly), kStatusAfterError);
  EXPECT_NE(ScreenText().find("C:\\QUAZMIR.DAT"), std::string::npos) << ScreenText();
  EXPECT_TRUE(promptCodes.empty());
}

}  // namespace
}  // namespace quazmir
