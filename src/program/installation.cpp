// The installation directory: read from C:\QUAZMIR.DAT, asked for on first
// use and whenever the fonts are not found there.
//
// Every action below is one step for the error recovery: a failed action is
// abandoned and the next one runs. The retries rest on that: a missing font
// sets the retry flag before it raises 255, the recovery asks for the
// directory, and the loop goes back to read the new answer.
#include "program/installation.h"

#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "platform/vga/display.h"
#include "program/error_recovery.h"
#include "program/program_state.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

InstallationState installation;

namespace {

constexpr std::string_view kDirectoryPrompt =
    "Type the drive/directory path to this program or type EXIT to exit: ";
constexpr std::string_view kExitReply = "EXIT";

void OpenDataFile() {
  RecoveryContext context(&RecoveryState::openingDataFile);
  // Replaced whole at every answer, and never followed through a link.
  OpenReplacedFile(kDataFileHandle, kDataFileName);
}

// Leaving with EXIT writes nothing, so the file stays empty and the next
// start asks again.
void RunFirstTimeSetUp() {
  ClearScreen();
  PrintBannerLines();
  SetTextColour(kRed);
  PrintText("**** First time setup ****");
  SetTextColour(kWhite);
  PrintText("");
  AskForDirectory();
  // Both records in one write, so the file holds both or neither.
  const std::string_view records[] = {kDataFileTag, installation.reply};
  PutRecordTexts(kDataFileHandle, kTagRecord, records);
}

// The command interpreter's drive switch takes the first character,
// whatever it is; an empty text gives the command ":", which does nothing.
void ChangeToDriveOf(const std::string& directory) {
  if (!directory.empty()) ChangeDrive(directory[0]);
}

// The directory cannot be used: the stored one is read and tried again. A
// failure of access (75) or a missing directory (76) has had the directory
// prompt; one that the recovery passed over (an I/O error, a full disk)
// gets it now, as a missing font does, so the same directory is never
// tried again and again unasked.
void RetryAfterFailure() {
  installation.retry = true;
  const int16_t code = LastFileFailure().code;
  if (code != kErrorAccess && code != kErrorPathNotFound) RaiseError(kErrorFontMissing);
}

// Opening creates an absent font file; an empty one is removed again so
// none is left behind. A font found good in an earlier pass is still open,
// the open fails with 55 and the earlier file is the one tested. A font
// that cannot be opened or created at all costs a prompt; the new answer
// is tried.
void CheckFontFile(int16_t handle, std::string_view name) {
  if (!OpenFile(handle, name, FileMode::Binary) && !IsOpen(handle)) {
    RetryAfterFailure();
    return;
  }
  if (FileLength(handle) != 0) return;
  installation.emptyFont = FullName(name);
  CloseFile(handle);
  DeleteFile(name);
  installation.emptyFont.clear();
  installation.retry = true;
  RaiseError(kErrorFontMissing);
}

}  // namespace

void PrintBannerLines() {
  SetTextColour(kBlue);
  PrintText("ORBEK", false);
  SetTextColour(kYellow);
  PrintText("NES");
  SetTextColour(kLightGrey);
  PrintText(kMakersNotice);
  PrintText("");
}

void AskForDirectory() {
  SetTextColour(kWhite);
  installation.reply = UpperTrimmed(LineInput(kDirectoryPrompt));
  if (installation.reply == kExitReply) EndProgram(kStatusOrderlyEnd);
}

void SetUpInstallation() {
  {
    RecoveryContext context(&RecoveryState::settingUp);
    OpenDataFile();
    if (FileLength(kDataFileHandle) == 0) RunFirstTimeSetUp();
    std::string directory;
    do {
      installation.retry = false;
      GetRecordText(kDataFileHandle, kDirectoryRecord, directory);
      ChangeToDriveOf(directory);
      ChangeDirectory(directory);
      CheckFontFile(kFont0Handle, "FONT0000.DSF");
      CheckFontFile(kFont1Handle, "FONT0001.DSF");
      // The scratch files are made here later: a directory that refuses
      // new files costs a prompt, and the answer is tried.
      if (!installation.retry && !CheckCanCreateFiles()) RetryAfterFailure();
    } while (installation.retry);
    LoadFontGlyphs();
  }
  // The directory has served: a failure from here on is not mended by
  // asking for another one (the data file is closed first, so an answer
  // could not even be kept).
  CloseFile(kDataFileHandle);
  CloseFile(kFont0Handle);
  CloseFile(kFont1Handle);
}

void RemoveEmptyFontFile() {
  if (installation.emptyFont.empty()) return;
  const std::string name = installation.emptyFont;
  installation.emptyFont.clear();
  RecoveryContext context(&RecoveryState::cleaningUp);
  DeleteFile(name);
}

void ResetInstallation() { installation = {}; }

}  // namespace quazmir
