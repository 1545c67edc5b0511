// The installation directory: read from C:\QUAZMIR.DAT, asked for on first
// use and whenever the fonts are not found there.
//
// Every action below is one step for the error recovery: a failed action is
// abandoned and the next one runs. A prompt of the recovery stores its
// answer and sets the retry flag; the pass under way then stops, and the
// new directory is tried from the retry point, so one right answer is
// always enough. The data file itself has no second place to go: when it
// cannot keep an answer, the recovery ends the program with the reason.
#include "program/installation.h"

#include <span>

#include "platform/files/dos_files.h"
#include "platform/host/host_folders.h"
#include "platform/host/program_end.h"
#include "platform/vga/display.h"
#include "program/companion_copy.h"
#include "program/program_state.h"
#include "program/recovery_state.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

InstallationState installation;
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetInstallation);

namespace {

constexpr std::string_view kDirectoryPrompt =
    "Type the drive/directory path to this program or type EXIT to exit: ";
constexpr std::string_view kExitReply = "EXIT";

// A pipe, a device or a folder in the data file's place would swallow the
// answers (or refuse them) and the prompt would come back forever.
void OpenDataFile() {
  RecoveryContext context(&RecoveryState::openingDataFile);
  // Replaced whole at every answer, and never followed through a link.
  OpenReplacedFile(kDataFileHandle, kDataFileName);
}

// C:\QUAZMIR when the window offers it and the companion files a start
// needs are there (as make run and an installed program leave them: the
// fonts and the title picture; the demo is not needed), else nothing.
std::string OfferedDirectory() {
  const std::string folder = std::string("C:\\") + std::string(kCompanionFolder);
  if (!installation.offerCompanionFolder) return {};
  const auto needed = std::span(kCompanionFiles).first<3>();
  return HasEveryFile(HostPath(folder), needed) ? folder : std::string();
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
  AskForDirectory(OfferedDirectory());
  // Both records in one write, so the file holds both or neither.
  const std::string_view records[] = {kDataFileTag, installation.reply};
  PutRecordTexts(kDataFileHandle, kTagRecord, records);
}

// The command interpreter's drive switch takes the first character,
// whatever it is; an empty text gives the command ":", which does nothing.
void ChangeToDriveOf(const std::string& directory) {
  if (!directory.empty()) ChangeDrive(directory[0]);
}

// The directory cannot be used. A failure of access (75) or a missing
// directory (76) has had the directory prompt; one that the recovery
// passed over (an I/O error, a full disk) gets it now, as a missing font
// does, so the same directory is never tried again and again unasked.
void AskUnlessAsked() {
  if (!installation.retry) RaiseError(kErrorFontMissing);
  installation.retry = true;
}

// Opened for reading only, so an absent font file is not made in a folder
// that may be anybody's: absent or empty, it counts as missing. False when
// the pass is to stop (a prompt has stored a new answer).
bool CheckFontFile(int16_t handle, std::string_view name) {
  bool opened = false;
  {
    RecoveryContext context(&RecoveryState::checkingFont);
    opened = OpenFile(handle, name, FileMode::Input);
  }
  if (installation.retry) return false;
  if (opened && FileLength(handle) != 0) return true;
  CloseFile(handle);
  AskUnlessAsked();
  return false;
}

// One pass from the retry point: the stored directory made current, both
// fonts there, and room for the scratch files (they are made here later).
// A font of an earlier pass is closed first: each directory is tried whole.
void TryStoredDirectory() {
  installation.retry = false;
  CloseFile(kFont0Handle);
  CloseFile(kFont1Handle);
  std::string directory;
  GetRecordText(kDataFileHandle, kDirectoryRecord, directory);
  ChangeToDriveOf(directory);
  if (!ChangeDirectory(directory)) {
    AskUnlessAsked();
    return;
  }
  if (!CheckFontFile(kFont0Handle, "FONT0000.DSF")) return;
  if (!CheckFontFile(kFont1Handle, "FONT0001.DSF")) return;
  if (!CheckCanCreateFiles()) AskUnlessAsked();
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

// A record holds 126 characters: a longer answer could not be kept, so it
// is refused here, with the reason, and asked for again.
void AskForDirectory(std::string_view typed) {
  for (;;) {
    SetTextColour(kWhite);
    installation.reply = UpperTrimmed(LineInput(kDirectoryPrompt, typed));
    typed = {};
    if (installation.reply == kExitReply) EndProgram(kStatusOrderlyEnd);
    if (installation.reply.size() <= static_cast<size_t>(kMaxRecordText)) return;
    SetTextColour(kRed);
    PrintText(std::string(kPathTooLong) + ": type a shorter one.");
  }
}

void SetUpInstallation() {
  {
    RecoveryContext context(&RecoveryState::settingUp);
    OpenDataFile();
    if (FileLength(kDataFileHandle) == 0) RunFirstTimeSetUp();
    do {
      TryStoredDirectory();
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

void ResetInstallation() { installation = {}; }

}  // namespace quazmir
