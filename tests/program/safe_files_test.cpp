// Tests program/installation.cpp and the file layer's lock and safe opening, over the program.
// The scratch files kept safe: one copy of the program per installation
// directory, lost writes that end the program, and a set-up that asks for
// another directory when the stored one cannot be used.
#include <sys/wait.h>

#include <cstdlib>
#include <map>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

constexpr int kBank = 16384;
constexpr int kCharacterRom = 8192;
const char* const kStoreNames[] = {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"};

// A cartridge that stores into work RAM in a loop: A9 42 85 10 4C 00 80.
test::Bytes Cartridge() {
  test::Bytes image = {'N', 'E', 'S', 0x1A, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  image.resize(16 + 2 * kBank + kCharacterRom, 0);
  const test::Bytes code = {0xA9, 0x42, 0x85, 0x10, 0x4C, 0x00, 0x80};
  std::copy(code.begin(), code.end(), image.begin() + 16);
  for (int vector = 2 * kBank - 6; vector < 2 * kBank; vector += 2) image[16 + vector + 1] = 0x80;
  return image;
}

class SafeFilesTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InstallCompanion("QUAZMIR");
    WriteDataFile("C:\\QUAZMIR");
    WriteFile("QUAZMIR/GAME.NES", Cartridge());
  }

  std::map<std::string, test::Bytes> StoreContents() {
    std::map<std::string, test::Bytes> contents;
    for (const char* name : kStoreNames) contents[name] = ReadFile(std::string("QUAZMIR/") + name);
    return contents;
  }

  // The program in this process, with what it writes to standard error.
  int RunCapturingErrors(const std::string& script) {
    testing::internal::CaptureStderr();
    const int status = Run(script);
    errors_ = testing::internal::GetCapturedStderr();
    return status;
  }

  std::string errors_;
};

// The first copy runs in this process and holds the directory; the second
// is the program binary started beside it on the same drive C.
TEST_F(SafeFilesTest, SecondCopyIsRefusedAndTouchesNothingOfTheFirst) {
  ASSERT_EQ(Run("type GAME.NES\nkey ENTER\nkey ENTER\npolls 3\nstop\n"), 0) << messages_;
  const auto before = StoreContents();
  ASSERT_EQ(before.at("NES-RAM.tmp").at(0x10), 0x42);

  const std::string script = DrivePath("second.txt").string();
  const std::string errors = DrivePath("second.err").string();
  std::ofstream(script) << "type GAME.NES\nkey ENTER\n";
  const std::string command = "QUAZMIR_DRIVE_C='" + driveC_.string() + "' '" + QUAZMIR_HEADLESS +
                              "' '" + script + "' 2>'" + errors + "'";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), kStatusAfterError);
  std::ifstream in(errors);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said, "quazmir: QUAZMIR is already running in C:\\QUAZMIR\n");
  EXPECT_EQ(StoreContents(), before);
  // Neither the copy's own files nor the other case of their names appeared.
  EXPECT_FALSE(Exists("QUAZMIR/PRGROM.TMP"));

  // Once the first copy has gone, the directory is free again. An orderly
  // end says nothing on standard error.
  Restart();
  ASSERT_EQ(RunCapturingErrors("type GAME.NES\nkey ENTER\nkey ESC\nkey SPACE\n"), 0) << messages_;
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
  EXPECT_EQ(errors_, "");
}

TEST_F(SafeFilesTest, LostStoreFileAccessEndsWithTheReasonAndNoScratchFile) {
  struct Case {
    FileFault fault;
    const char* screenLine;
    const char* errorLine;
  };
  // Create 1 is the set-up's check of the directory; the loader makes 26
  // writes, and the 27th is the program's first store into work RAM.
  const Case cases[] = {
      {{FileOperation::Write, 3, kErrorDiskFull},
       "QUAZMIR cannot write PRGROM.tmp: the disk is full (error 61)",
       "quazmir: QUAZMIR cannot write PRGROM.tmp: the disk is full "
       "(error 61: C:\\QUAZMIR\\PRGROM.tmp)\n"},
      {{FileOperation::Write, 27, kErrorDeviceIo},
       "QUAZMIR cannot write NES-RAM.tmp: the disk reports an I/O error (error 57)",
       "quazmir: QUAZMIR cannot write NES-RAM.tmp: the disk reports an I/O error "
       "(error 57: C:\\QUAZMIR\\NES-RAM.tmp)\n"},
      {{FileOperation::Create, 3, kErrorAccess},
       "QUAZMIR cannot create PPU-MEM.tmp: access denied or read-only medium (error 75)",
       "quazmir: QUAZMIR cannot create PPU-MEM.tmp: access denied or read-only medium "
       "(error 75: C:\\QUAZMIR\\PPU-MEM.tmp)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenLine);
    Restart();
    ArmFileFault(c.fault);
    EXPECT_EQ(RunCapturingErrors("type GAME.NES\nkey ENTER\nkey ENTER\npolls 5\nstop\n"),
              kStatusAfterError)
        << messages_;
    EXPECT_EQ(TextRow(3), c.screenLine);
    EXPECT_EQ(errors_, c.errorLine);
    EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
  }
}

// The stored directory C:\QUAZMIR cannot be used; the answer C:\OTHER,
// where the program is installed too, replaces it.
TEST_F(SafeFilesTest, UnusableDirectoryGetsThePromptInsteadOfAnEnd) {
  struct Case {
    const char* name;
    FileFault fault;
    int prompts;
  };
  const Case cases[] = {
      // The files cannot be created there: checked after the fonts.
      {"NoFileCanBeCreated", {FileOperation::Create, 1, kErrorAccess}, 1},
      // The data file is open 1, FONT0000.DSF open 2.
      {"FontCannotBeOpened", {FileOperation::Open, 2, kErrorAccess}, 1},
      // A failure the recovery passes over (an I/O error, a full disk) asks
      // as well, instead of trying the same directory again unasked.
      {"FontCannotBeRead", {FileOperation::Open, 2, kErrorDeviceIo}, 1},
      // Not entered: the answer is tried from the start, fonts and all.
      {"DirectoryCannotBeEntered", {FileOperation::ChangeDirectory, 1, kErrorAccess}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteDataFile("C:\\QUAZMIR");
    InstallCompanion("OTHER");
    ArmFileFault(c.fault);
    std::string script;
    for (int k = 0; k < c.prompts; ++k) script += "type c:\\other\nkey ENTER\n";
    ASSERT_EQ(Run(script + "stop\n"), 0) << messages_;
    EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("C:\\OTHER")));
    EXPECT_EQ(CurrentDirectory(), "C:\\OTHER");
    EXPECT_FALSE(Exists("FONT0000.DSF"));
    EXPECT_FALSE(Exists("FONT0001.DSF"));
  }
}

TEST_F(SafeFilesTest, DirectoryWithATrailingBackslashStillServes) {
  for (const char* directory : {"C:\\QUAZMIR\\", "C:\\"}) {
    SCOPED_TRACE(directory);
    Restart();
    if (std::string(directory) == "C:\\") InstallCompanion(".");
    WriteDataFile(directory);
    ASSERT_EQ(Run("type C:\\QUAZMIR\\GAME.NES\nkey ENTER\nkey ESC\nkey SPACE\n"), 0) << messages_;
    EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
    EXPECT_FALSE(AnyStoreFileIn("."));
  }
}

}  // namespace
}  // namespace quazmir
