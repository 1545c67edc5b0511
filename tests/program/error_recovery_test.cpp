/*
 * Checks what the error recovery does with an error code: resume, end the program with a message,
 * or ask for the installation directory. Some tests call the recovery directly and turn a thrown
 * ProgramEnd into a status; others install the program's hooks and arm a file fault, so that a
 * failing file operation leads there by itself. The outcome depends on the shared recovery flags,
 * such as titleShown and settingUp, which a test sets before the error. Results are read from the
 * screen, standard error and the files left on the drive.
 */
#include "program/error_recovery.h"

#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "program/installation.h"
#include "program/program_hooks.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {
namespace {

class ErrorRecoveryTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetVideoMode(VideoMode::Vga640x480);
  }

  // The exit status when the recovery ends the program, -1 when it returns.
  static int Recover(int16_t code) {
    try {
      RecoverFromError(code);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  static int CountColour(int colour, int x1, int y1, int x2, int y2) {
    return test::CountColour(colour, x1, y1, x2, y2);
  }

  // Needed before an error on the title screen, whose message is drawn with these glyphs. Both
  // handles are closed again once the glyphs are in memory.
  void LoadFonts() {
    InstallCompanion("QUAZMIR");
    ASSERT_TRUE(OpenFile(kFont0Handle, "QUAZMIR\\FONT0000.DSF", FileMode::Binary));
    ASSERT_TRUE(OpenFile(kFont1Handle, "QUAZMIR\\FONT0001.DSF", FileMode::Binary));
    LoadFontGlyphs();
    CloseFile(kFont0Handle);
    CloseFile(kFont1Handle);
  }
};

TEST_F(ErrorRecoveryTest, OtherCodesResumeWithoutAMessage) {
  for (int16_t code : std::initializer_list<int16_t>{55, 57, 59, 61, 62, 63, 67, 1, 0, -5}) {
    EXPECT_EQ(Recover(code), -1) << code;
  }
  // A blank text screen reads as 30 empty rows, since 480 lines hold 30 rows of 16.
  EXPECT_EQ(ScreenText(), std::string(30, '\n'));
  EXPECT_EQ(CountColour(0, 0, 0, 639, 479), 640 * 480);
}

TEST_F(ErrorRecoveryTest, BadNameOnTheTitleScreenDrawsTheMessageAndRemovesTheStore) {
  LoadFonts();
  recovery.titleShown = true;
  for (int16_t code : std::initializer_list<int16_t>{52, 53, 75, 76}) {
    // Repainted for each code, or the black text of the previous round would still be counted.
    FillBox(0, 0, 639, 479, 13);
    // The recovery removes the store each time, so it is made anew; the check that a scratch file
    // exists gives its later absence a meaning.
    OpenStoreFiles();
    ASSERT_TRUE(Exists("PRGROM.tmp"));
    EXPECT_EQ(Recover(code), kStatusAfterError) << code;
    // Black font-0 text at (80, 254), nothing anywhere else.
    EXPECT_GT(CountColour(0, 80, 254, 80 + 40 * 8 - 1, 269), 100) << code;
    EXPECT_EQ(CountColour(0, 0, 0, 639, 253) + CountColour(0, 0, 270, 639, 479), 0) << code;
    EXPECT_FALSE(memoryStore.open);
    EXPECT_FALSE(AnyStoreFileIn(".")) << code;
  }
}

// The reason names what failed and the file; standard error gets the same
// with the code and the file's full name.
TEST_F(ErrorRecoveryTest, BadNameBeforeTheTitleScreenPrintsAReasonWordedByTheFailure) {
  // The file must exist beforehand so that the first case gets past its open and meets the fault
  // at the write.
  WriteFile("OLD.BIN", {1, 2});
  struct Case {
    FileFault fault;
    bool (*operation)();
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {{FileOperation::Write, 1, kErrorAccess},
       [] {
         OpenFile(1, "OLD.BIN", FileMode::Binary);
         return PutBytes(1, 1, std::vector<uint8_t>{7});
       },
       "QUAZMIR cannot write C:\\OLD.BIN (error 75), terminating program...",
       "quazmir: QUAZMIR cannot write C:\\OLD.BIN (error 75: C:\\OLD.BIN), terminating "
       "program...\n"},
      {{FileOperation::Create, 1, kErrorAccess},
       [] { return OpenFile(1, "NEW.BIN", FileMode::Binary); },
       "QUAZMIR cannot create C:\\NEW.BIN (error 75), terminating program...",
       "quazmir: QUAZMIR cannot create C:\\NEW.BIN (error 75: C:\\NEW.BIN), terminating "
       "program...\n"},
  };
  // With the hooks in place the failing operation itself ends the program, so no case calls the
  // recovery directly.
  InstallProgramHooks();
  for (const Case& c : cases) {
    ClearScreen();
    // The first case is thrown out of its write with handle 1 still open, and the second case
    // opens the same handle.
    CloseFile(1);
    ArmFileFault(c.fault);
    testing::internal::CaptureStderr();
    // Stays -1 if the operation returns instead of ending the program, which the status check then
    // reports.
    int status = -1;
    try {
      c.operation();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, kStatusAfterError) << c.line;
    EXPECT_EQ(TextRow(0), c.line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
  }
}

TEST_F(ErrorRecoveryTest, BadNameOnTheTitleScreenGoesToStandardErrorWithTheCode) {
  LoadFonts();
  recovery.titleShown = true;
  InstallProgramHooks();
  ArmFileFault({FileOperation::Create, 1, kErrorAccess});
  testing::internal::CaptureStderr();
  EXPECT_THROW(OpenFile(1, "QUAZMIR\\DEMO.NSE", FileMode::Binary), ProgramEnd);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quazmir: Invalid filename, terminating program... (error 75: "
            "C:\\QUAZMIR\\DEMO.NSE)\n");
}

TEST_F(ErrorRecoveryTest, MissingPictureShowsTheMissingFilesScreen) {
  // Starting in another mode with the console picture shown makes both changes observable: the
  // switch to 640x480 and the picture's removal.
  SetVideoMode(VideoMode::Mode13h);
  SetConsolePictureShown(true);
  OpenStoreFiles();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Recover(kErrorPictureMissing), kStatusAfterError);
  EXPECT_FALSE(ConsolePictureShown()) << "the console picture is gone";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quazmir: One or more of the QUAZMIR files is missing.\n");
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Vga640x480);
  for (int entry = 0; entry < 16; ++entry) {
    // A palette entry packs red in its low byte and blue from bit 16 up, six bits each: 42 * 65536
    // + 10 gives component 0 as 10 and component 2 as 42.
    EXPECT_EQ(DacComponent(entry, 0), InterfacePalette[entry] & 63) << entry;
    EXPECT_EQ(DacComponent(entry, 2), InterfacePalette[entry] / 65536) << entry;
  }
  EXPECT_EQ(TextRow(0), "ORBEKNES");
  EXPECT_EQ(TextRow(1), kMakersNotice);
  EXPECT_EQ(TextRow(2), "");
  EXPECT_EQ(TextRow(3), "**** One or more of the QUAZMIR files is missing. ****");
  EXPECT_EQ(TextRow(4), "Make sure that you have ALL of the QUAZMIR files in the same directory.");
  EXPECT_EQ(TextRow(5), "QUAZMIR will now exit so that you can fix the problem.");
  EXPECT_FALSE(AnyStoreFileIn("."));
}

TEST_F(ErrorRecoveryTest, DirectoryFailureOutsideTheSetUpEnds) {
  recovery.titleShown = true;
  EXPECT_EQ(Recover(kErrorPathNotFound), kStatusAfterError);
  EXPECT_EQ(Recover(kErrorFontMissing), kStatusAfterError);
}

// A nested context gives the outer one's value back, and an end of the
// program that unwinds through a context clears its flag.
TEST_F(ErrorRecoveryTest, ContextFlagsLastAsLongAsTheirScope) {
  try {
    RecoveryContext settingUp(&RecoveryState::settingUp);
    {
      RecoveryContext cleaningUp(&RecoveryState::cleaningUp);
      // This flag is already set, so the inner context has to restore true, while cleaningUp
      // beside it goes back to false.
      RecoveryContext again(&RecoveryState::settingUp);
      EXPECT_TRUE(recovery.cleaningUp);
    }
    EXPECT_TRUE(recovery.settingUp);
    EXPECT_FALSE(recovery.cleaningUp);
    EndProgram(kStatusAfterError);
  } catch (const ProgramEnd&) {
  }
  EXPECT_FALSE(recovery.settingUp);
}

// Inside the set-up, the answer is written as record 2 and the program
// goes on.
int AskOnce() {
  InstallProgramHooks();
  // Set directly and not through a RecoveryContext, so nothing in this function clears it again.
  recovery.settingUp = true;
  // Opened first because the recovery stores the answer through this handle.
  OpenFile(kDataFileHandle, kDataFileName, FileMode::Random);
  RecoverFromError(kErrorFontMissing);
  CloseFile(kDataFileHandle);
  return 7;
}

TEST_F(ErrorRecoveryTest, DirectoryPromptWritesTheAnswer) {
  WriteDataFile("C:\\OLD");
  // The answer is typed in lower case with a blank on either side. The stored record and the reply
  // are trimmed and in capitals, while row 6 keeps the text as typed. The result 7 shows that
  // AskOnce ran to its end.
  ASSERT_EQ(Run("type  d:\\new dir \nkey ENTER\n", AskOnce), 7);
  EXPECT_EQ(ReadFile("QUAZMIR.DAT"), test::DataFileWith(test::Record("D:\\NEW DIR")));
  EXPECT_EQ(installation.reply, "D:\\NEW DIR");
  EXPECT_EQ(TextRow(3),
            "**** The directory path now listed in C:\\QUAZMIR.DAT is either incorrect, or");
  EXPECT_EQ(TextRow(4), "some/all of the files necessary to run QUAZMIR are missing. *****");
  EXPECT_EQ(TextRow(5), "");
  EXPECT_EQ(TextRow(6),
            "Type the drive/directory path to this program or type EXIT to exit:  d:\\new dir");
}

}  // namespace
}  // namespace quazmir
