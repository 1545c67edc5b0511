/*
 * Runs the installation set-up against a scratch drive: finding the data file, asking for the
 * program's directory, storing the answer and loading the fonts. Most tests run only SetUpOnly,
 * whose error handler notes the codes that lead to a directory prompt before passing them to the
 * real recovery. The start tests run the whole program instead and count prompts by marker files
 * that the script writes. Scripts supply the typed answers, and the tests then look at the exit
 * status, the screen, the data file and the current directory. The list of noted codes is global,
 * so it is cleared at every start.
 */
#include "program/installation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "program/error_recovery.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {
namespace {

// Differs from the statuses with which the program itself ends, so a run returning it is known to
// have come through the set-up.
constexpr int kSetUpDone = 42;

// The codes that made the recovery ask for the directory, in order.
std::vector<int16_t> promptCodes;

// The code is noted before the recovery runs, because the recovery may end the program by an
// exception and never come back here.
void CountingRecovery(int16_t code) {
  if (code == kErrorPathNotFound || code == kErrorFontMissing) promptCodes.push_back(code);
  RecoverFromError(code);
}

// The start of the program up to the end of the set-up.
int SetUpOnly() {
  // Takes the place of the program's own handler, so every failure in the set-up passes through
  // the noting function first.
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

  // Hides the base version so that a second run within one test starts with an empty list; without
  // this, the codes of the earlier run would be compared too.
  void Restart() {
    ProgramTest::Restart();
    promptCodes.clear();
  }

  // Turns each answer into a typed line and an Enter: the answer C:\HALF becomes the script lines
  // "type C:\HALF" and "key ENTER".
  static std::string Answers(const std::vector<std::string>& answers) {
    std::string script;
    for (const std::string& answer : answers) script += "type " + answer + "\nkey ENTER\n";
    return script;
  }
};

TEST_F(InstallationTest, FirstStartWithExitLeavesAnEmptyDataFile) {
  ASSERT_EQ(Run("type   exit  \nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  ASSERT_TRUE(Exists("QUAZMIR.DAT"));
  // EXIT stores nothing, so the file exists but is empty, and an empty file still counts as a
  // first start in the second run below.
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
  // The stored directory does not exist, so the question is asked from within the error recovery,
  // and EXIT has to unwind through the set-up's scopes.
  WriteDataFile("C:\\NOWHERE");
  ASSERT_EQ(Run("type EXIT\nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  EXPECT_FALSE(recovery.settingUp);
  EXPECT_FALSE(recovery.openingDataFile);
}

TEST_F(InstallationTest, FirstStartStoresTheDirectoryAndLoadsTheFonts) {
  InstallCompanion("GAMES/EMU");
  ASSERT_EQ(Run("type c:\\games\\emu \nkey ENTER\n", SetUpOnly), kSetUpDone);

  // The answer was typed in lower case with a blank at its end; the record holds it trimmed and in
  // capitals.
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\GAMES\\EMU")));
  EXPECT_EQ(CurrentDirectory(), "C:\\GAMES\\EMU");
  // The first start's own question is not an error, so one prompt was shown and yet no code is
  // noted.
  EXPECT_TRUE(promptCodes.empty());
  for (int16_t handle : {kDataFileHandle, kFont0Handle, kFont1Handle}) EXPECT_FALSE(IsOpen(handle));
  const test::Bytes font1 = ReadFile("GAMES/EMU/FONT0001.DSF");
  // The glyphs start 50 bytes into the font file and take 16 bytes each. 'A' is 65, so its glyph
  // begins at 50 + 65 * 16 = 1090.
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

// One start of the set-up: what the data file holds, the answers typed in turn, and the codes
// expected from the noting handler. A case without a data file differs from one with a damaged
// record, since only the former shows the first-time question.
struct PromptCase {
  const char* name;
  std::optional<test::Bytes> dataFile;  // none: the first start
  std::vector<std::string> answers;
  std::vector<int16_t> codes;
};

// Lets GoogleTest print the case's name in place of its raw bytes.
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
  // For a stored C:\NOWHERE answered with C:\HALF and then C:\QUAZMIR, the change of directory
  // fails with 76, the half folder then lacks its second font, which gives 255, and the last
  // answer succeeds: {76, 255}. On a first start the opening question adds no code, so an empty
  // answer followed by a right one gives just {76}, and a too long one, refused before it is
  // stored, gives none.
  EXPECT_EQ(promptCodes, c.codes);
  EXPECT_EQ(CurrentDirectory(), "C:\\QUAZMIR");
  const test::Bytes dataFile = ReadFile("QUAZMIR.DAT");
  // Two records of 128 bytes; the directory is the second, so it starts at offset 128.
  ASSERT_EQ(dataFile.size(), 256u);
  EXPECT_EQ(test::Bytes(dataFile.begin() + 128, dataFile.end()), test::Record("C:\\QUAZMIR"));
  // The checks make no font file where one is missing.
  for (const char* folder : {"", "HALF/"}) {
    EXPECT_FALSE(Exists(std::string(folder) + "FONT0001.DSF")) << folder;
  }
  EXPECT_FALSE(Exists("FONT0000.DSF"));
}

// A record of the right size whose first byte is spoilt. The set-up is expected to take it for an
// empty path and ask once with code 76, not to end the program.
test::Bytes DamagedRecord() {
  test::Bytes record = test::Record("C:\\QUAZMIR");
  record[0] = 200;
  return record;
}

// Each stored answer is tried from the start: a wrong one costs the prompt
// of the failed change of directory, and a right one ends the asking.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationPromptTest,
    ::testing::Values(PromptCase{"SecondFontMissing",
                                 test::DataFileWith(test::Record("C:\\HALF")),
                                 {"C:\\QUAZMIR"},
                                 {255}},
                      PromptCase{"WrongDirectoryCostsThreePrompts",
                                 test::DataFileWith(test::Record("C:\\NOWHERE")),
                                 {"C:\\WRONG1", "c:\\wrong2", " c:\\quazmir "},
                                 {76, 76, 76}},
                      PromptCase{"WrongDirectoryThenARightAnswerCostsOnePrompt",
                                 test::DataFileWith(test::Record("C:\\NOWHERE")),
                                 {"C:\\QUAZMIR"},
                                 {76}},
                      PromptCase{"ARightAnswerAfterAHalfInstalledOne",
                                 test::DataFileWith(test::Record("C:\\NOWHERE")),
                                 {"C:\\HALF", "C:\\QUAZMIR"},
                                 {76, 255}},
                      PromptCase{"DamagedRecordReadsAsEmpty",
                                 test::DataFileWith(DamagedRecord()),
                                 {"C:\\QUAZMIR"},
                                 {76}},
                      PromptCase{"UnknownDrive",
                                 test::DataFileWith(test::Record("Q:\\GAMES")),
                                 {"C:\\X", "C:\\QUAZMIR"},
                                 {76, 76}},
                      PromptCase{"EmptyFirstAnswer", std::nullopt, {"", "C:\\QUAZMIR"}, {76}},
                      PromptCase{"TooLongFirstAnswerIsAskedAgainAtOnce",
                                 std::nullopt,
                                 {"C:\\" + std::string(130, 'A'), "C:\\QUAZMIR"},
                                 {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// An answer a record cannot hold is refused on the spot, with the reason,
// and the same prompt follows.
TEST_F(InstallationTest, TooLongAnswerIsRefusedWithTheReason) {
  // Three characters of drive and root and 123 more make 126, the most a record can hold; one more
  // letter makes 127 and is refused.
  const std::string longest = "C:\\" + std::string(123, 'A');
  ASSERT_EQ(Run(Answers({longest + "A", "exit"}), SetUpOnly), kStatusOrderlyEnd);
  EXPECT_NE(ScreenText().find("\nthe path is longer than 126 characters: type a shorter one.\n"
                              "Type the drive/directory path to this program or type EXIT to "
                              "exit: exit\n"),
            std::string::npos)
      << ScreenText();
  // The refused answer left no trace in the file, and the EXIT after it stored nothing either.
  EXPECT_EQ(ReadFile("QUAZMIR.DAT").size(), 0u);
  // 126 characters fit.
  InstallCompanion("QUAZMIR");
  Restart();
  // This time the path is accepted and stored, but no such directory exists, so the change to it
  // fails with 76 and the second question is answered with exit.
  ASSERT_EQ(Run(Answers({longest, "exit"}), SetUpOnly), kStatusOrderlyEnd);
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record(longest)));
  EXPECT_EQ(promptCodes, std::vector<int16_t>{76});
}

// Whole starts of the program: how many prompts each shows (a marker file
// is written at every keyboard wait that follows an answer), how it ends,
// and what it says on standard error.
enum class Before { FirstStart, WrongStoredDirectory, DamagedRecord, Fifo, NullDeviceLink };

// One whole start of the program. The prompt count leaves out the title screen's own wait for a
// key, and the errors are compared with standard error in full, so an empty string means that
// nothing may be printed.
struct StartRow {
  const char* name;
  Before before;  // what is in the data file's place
  std::vector<std::string> answers;
  std::optional<FileFault> fault;
  int prompts;
  int status;
  std::string errors;
};

void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

class InstallationStartTest : public InstallationTest,
                              public ::testing::WithParamInterface<StartRow> {
 protected:
  // Puts the wanted thing in the data file's place. It has to run before the program starts, and a
  // first start needs nothing there at all.
  void Prepare(Before before) {
    const std::string dataFile = DrivePath("QUAZMIR.DAT").string();
    switch (before) {
      case Before::FirstStart:
        break;
      case Before::WrongStoredDirectory:
        WriteDataFile("C:\\NOWHERE");
        break;
      case Before::DamagedRecord:
        WriteFile("QUAZMIR.DAT", test::DataFileWith(DamagedRecord()));
        break;
      case Before::Fifo:
        // Opening a named pipe can block until something opens its other end, so a start that
        // simply opened it could hang; the row expects an end with a reason and no prompt.
        ASSERT_EQ(mkfifo(dataFile.c_str(), 0666), 0);
        break;
      case Before::NullDeviceLink:
        // Whatever is written to the null device is lost, so an answer written through the link
        // would not be there at the next read. The row expects one prompt and a start that goes
        // on.
        std::filesystem::create_symlink("/dev/null", dataFile);
        break;
    }
  }
};

TEST_P(InstallationStartTest, EndsOrGoesOnWithoutAskingTwice) {
  const StartRow& row = GetParam();
  InstallCompanion("QUAZMIR");
  Prepare(row.before);
  if (row.fault) ArmFileFault(*row.fault);
  // The stats command writes a file when the script reaches it, so the file poll-k shows that the
  // program got as far as its wait number k, counted from 0.
  const auto marker = [this](size_t k) {
    return "stats " + DrivePath("poll-" + std::to_string(k)).string() + "\n";
  };
  std::string script;
  for (size_t k = 0; k < row.answers.size(); ++k) {
    // The marker goes before the answer, so it is written even if storing that answer ends the
    // program.
    script += marker(k) + "type " + row.answers[k] + "\nkey ENTER\n";
  }
  // One more marker follows the last answer, for the wait that comes after it, and then the run is
  // stopped.
  script += marker(row.answers.size()) + "stop\n";

  testing::internal::CaptureStderr();
  const int status = Run(script);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, row.status) << messages_;
  EXPECT_EQ(errors, row.errors);
  // The title screen's field is the last wait of a start that goes on.
  int polls = 0;
  while (Exists("poll-" + std::to_string(polls))) ++polls;
  // With one right answer, poll-0 is written at the prompt and poll-1 at the title screen: 2 - 1 =
  // 1 prompt. When the disk is full at the first write, only poll-0 exists and the program has
  // ended, so nothing is taken off: 1 - 0 = 1. The named pipe ends the start before any wait,
  // which gives 0.
  EXPECT_EQ(polls - (status == kStatusOrderlyEnd ? 1 : 0), row.prompts);
  if (status == kStatusOrderlyEnd) {
    EXPECT_EQ(CurrentDirectory(), "C:\\QUAZMIR");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InstallationStartTest,
    ::testing::Values(
        StartRow{"DiskFullAtTheDataFilesWrite",
                 Before::FirstStart,
                 {"C:\\QUAZMIR"},
                 FileFault{FileOperation::Write, 1, kErrorDiskFull},
                 1,
                 kStatusAfterError,
                 "quazmir: QUAZMIR cannot write C:\\QUAZMIR.DAT: the disk is full (error 61: "
                 "C:\\QUAZMIR.DAT), terminating program...\n"},
        StartRow{"FifoInTheDataFilesPlace",
                 Before::Fifo,
                 {"C:\\QUAZMIR"},
                 std::nullopt,
                 0,
                 kStatusAfterError,
                 "quazmir: QUAZMIR cannot use C:\\QUAZMIR.DAT: it is a named pipe (error 58: "
                 "C:\\QUAZMIR.DAT), terminating program...\n"},
        // A link in the data file's place counts as no data file: the first
        // start asks once and its answer replaces the link.
        StartRow{"NullDeviceLinkInTheDataFilesPlace",
                 Before::NullDeviceLink,
                 {"C:\\QUAZMIR"},
                 std::nullopt,
                 1,
                 kStatusOrderlyEnd,
                 ""},
        StartRow{"ReadOnlyFolder",
                 Before::WrongStoredDirectory,
                 {"C:\\QUAZMIR"},
                 FileFault{FileOperation::Write, 1, kErrorAccess},
                 1,
                 kStatusAfterError,
                 "quazmir: QUAZMIR cannot write C:\\QUAZMIR.DAT: the folder C:\\ is read-only or "
                 "not writable (error 75: C:\\QUAZMIR.DAT), terminating program...\n"},
        StartRow{"AnswerOf130Characters",
                 Before::FirstStart,
                 {"C:\\" + std::string(127, 'Q'), "C:\\QUAZMIR"},
                 std::nullopt,
                 2,
                 kStatusOrderlyEnd,
                 ""},
        StartRow{"WrongStoredDirectoryThenARightAnswer",
                 Before::WrongStoredDirectory,
                 {"C:\\QUAZMIR"},
                 std::nullopt,
                 1,
                 kStatusOrderlyEnd,
                 ""},
        StartRow{"DamagedRecordThenARightAnswer",
                 Before::DamagedRecord,
                 {"C:\\QUAZMIR"},
                 std::nullopt,
                 1,
                 kStatusOrderlyEnd,
                 ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The installation directory typed as a Unix path, in either case and with
// the companion files in lower case, is found as the cartridge field finds
// its files.
TEST_F(InstallationTest, UnixPathAnswersFindALowerCaseFolder) {
  InstallCompanion("me/qz");
  for (const char* name : {"FONT0000.DSF", "FONT0001.DSF", "QUAZMIR.BMP"}) {
    std::string lower = name;
    // The cast keeps a character with its high bit set from reaching tolower as a negative number,
    // for which the result is undefined.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(DrivePath(std::string("me/qz/") + name), DrivePath("me/qz/" + lower));
  }
  const std::string folder = DrivePath("me/qz").string();
  // The whole host path is put in capitals, not just the last folders, so every part of it has to
  // be matched without regard to case.
  std::string upper = folder;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Z: stands for the root of the host's file system: a folder /tmp/a/me/qz becomes
  // Z:\TMP\A\ME\QZ.
  std::string dos = "Z:" + upper;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  for (const std::string& answer : {folder, folder + "/", upper, dos}) {
    SCOPED_TRACE(answer);
    Restart();
    // The previous round stored a good directory; if it stayed, the next start would use it and
    // never ask for the answer under test.
    std::filesystem::remove(DrivePath("QUAZMIR.DAT"));
    ASSERT_EQ(Run(Answers({answer}), SetUpOnly), kSetUpDone) << messages_;
    EXPECT_TRUE(promptCodes.empty());
    EXPECT_EQ(CurrentDirectory().substr(0, 3), "Z:\\");
    // The file name is asked for in lower case because the files were renamed above, and the
    // result must be the real host path, whichever spelling was typed.
    EXPECT_EQ(HostPath("font0000.dsf"), folder + "/font0000.dsf");
  }
}

TEST_F(InstallationTest, ExitAtTheDirectoryPromptEnds) {
  WriteDataFile("C:\\NOWHERE");
  ASSERT_EQ(Run("type exit\nkey ENTER\n", SetUpOnly), kStatusOrderlyEnd);
  EXPECT_EQ(promptCodes, std::vector<int16_t>{76});
  // EXIT leaves the stored directory as it was, wrong as it is, so the next start would ask again.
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
  // A directory in the data file's place cannot be opened as a file, which makes the set-up fail
  // before it has anything to ask about.
  std::filesystem::create_directories(DrivePath("QUAZMIR.DAT"));
  // The script is empty, so a prompt would have ended the run with another status; this one shows
  // that the program ended by itself.
  ASSERT_EQ(Run("", SetUpOnly), kStatusAfterError);
  EXPECT_NE(ScreenText().find("C:\\QUAZMIR.DAT"), std::string::npos) << ScreenText();
  EXPECT_TRUE(promptCodes.empty());
}

}  // namespace
}  // namespace quazmir
