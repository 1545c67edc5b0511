// The program's one error recovery. Every failing operation ends up here
// with its number; returning resumes the program after the failed step.
#include "program/error_recovery.h"

#include <string>

#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/installation.h"
#include "program/shutdown.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

namespace {

constexpr int16_t kInvalidNameFont = kFont0OnScreen;
constexpr int16_t kInvalidNameX = 80;
constexpr int16_t kInvalidNameY = 254;
constexpr int16_t kInvalidNameColour = kBlack;

[[noreturn]] void EndAfterError() {
  RemoveStoreFiles();
  EndProgram(kStatusAfterError);
}

// "(error N: NAME)", or "(error N)" when no file is concerned.
std::string CodeNote(int16_t code) {
  const std::string& name = LastFileFailure().name;
  return "(error " + std::to_string(code) + (name.empty() ? "" : ": " + name) + ")";
}

std::string_view CauseOf(int16_t code) {
  switch (code) {
    case kErrorDiskFull:
      return "the disk is full";
    case kErrorDeviceIo:
      return "the disk reports an I/O error";
    case kErrorAccess:
      return "access denied or read-only medium";
    case kErrorPathNotFound:
      return "the directory does not exist";
    case kErrorFileNotFound:
      return "the file does not exist";
    case kErrorBadFileName:
      return "the name is not valid";
    case kErrorTooManyFiles:
      return "too many files are open";
    default:
      return "the system refuses it";
  }
}

// What failed, as "QUAZMIR cannot write C:\QUAZMIR.DAT", or for an entry
// that is not the program's file, "QUAZMIR cannot use C:\QUAZMIR.DAT: it
// is a directory".
std::string FailedAction() {
  const FileFailure& failure = LastFileFailure();
  const std::string name = failure.name.empty() ? std::string("a file it needs") : failure.name;
  if (failure.code == kErrorNameTaken)
    return "QUAZMIR cannot use " + name + ": it is " + failure.found;
  return "QUAZMIR cannot " + std::string(FileOperationVerb(failure.operation)) + " " + name;
}

// The reason in red on the text screen, and on standard error, then the end.
[[noreturn]] void EndOnTextScreen(const std::string& reason, int16_t code) {
  SetTextColour(kRed);
  PrintText(reason + " (error " + std::to_string(code) + "), terminating program...");
  WriteErrorLine(reason + " " + CodeNote(code) + ", terminating program...");
  EndAfterError();
}

// Before the title screen there is nothing to draw the invalid-name message
// on (and no font may be loaded yet), so a one-line reason is printed on the
// text screen instead.
[[noreturn]] void EndWithReason(int16_t code) { EndOnTextScreen(FailedAction(), code); }

// Why C:\QUAZMIR.DAT cannot keep the installation directory. It is written
// whole into its folder, so a refused write is the folder's doing.
std::string DataFileCause(int16_t code) {
  const FileFailure& failure = LastFileFailure();
  switch (code) {
    case kErrorAccess:
      if (!failure.found.empty()) return "it is " + failure.found;
      if (failure.operation == FileOperation::Write) {
        const size_t slash = failure.name.find_last_of('\\');
        const std::string folder =
            slash == std::string::npos ? std::string("C:\\") : failure.name.substr(0, slash + 1);
        return "the folder " + folder + " is read-only or not writable";
      }
      break;
    case kErrorTextTooLong:
      return std::string(kPathTooLong);
    default:
      break;
  }
  return std::string(CauseOf(code));
}

// The data file cannot be opened, read or written: asking for the directory
// again could not help, since no answer could be kept. The reason goes on
// the text screen and to standard error.
[[noreturn]] void EndWithDataFileFailure(int16_t code) {
  // An entry that is no data file at all names what it is already.
  const std::string reason =
      code == kErrorNameTaken ? FailedAction() : FailedAction() + ": " + DataFileCause(code);
  EndOnTextScreen(reason, code);
}

bool IsDataFileFailure() {
  return recovery.openingDataFile ||
         (recovery.settingUp && LastFileFailure().handle == kDataFileHandle);
}

// 52, 53 and 75, and a directory that does not exist outside the set-up.
[[noreturn]] void EndWithInvalidName(int16_t code) {
  if (!recovery.titleShown) EndWithReason(code);
  DrawText(kInvalidNameFont, kInvalidName, kInvalidNameX, kInvalidNameY, kInvalidNameColour);
  WriteErrorLine(std::string(kInvalidName) + " " + CodeNote(code));
  EndAfterError();
}

// A scratch file that cannot be made, or a write to one that is lost: the
// game cannot go on without its memory. Whatever screen is up, the reason
// is shown on a text screen of its own.
bool IsStoreFailure(int16_t code) {
  const FileFailure& failure = LastFileFailure();
  if (!IsStoreFileHandle(failure.handle)) return false;
  if (code == kErrorNameTaken) return true;
  switch (failure.operation) {
    case FileOperation::Open:
    case FileOperation::Create:
      return true;
    case FileOperation::Write:
      return code == kErrorDiskFull || code == kErrorDeviceIo || code == kErrorAccess;
    case FileOperation::Sync:  // the battery file's writes may not be on the disk
      return true;
    default:
      return false;
  }
}

// A text screen of its own for an error that ends the program, whatever
// screen was up: the mode set again (the picture may be missing), the
// banner lines, then the reason in red.
void ShowErrorScreen() {
  SetConsolePictureShown(false);
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  ClearScreen();
  PrintBannerLines();
  SetTextColour(kRed);
}

[[noreturn]] void EndWithStoreFailure(int16_t code) {
  const FileFailure& failure = LastFileFailure();
  const std::string file(FileNamePart(failure.name));
  const std::string reason =
      code == kErrorNameTaken
          ? "QUAZMIR cannot use " + file + ": it is " + failure.found + ", not a scratch file"
          : "QUAZMIR cannot " + std::string(FileOperationVerb(failure.operation)) + " " + file +
                ": " + std::string(CauseOf(code));
  ShowErrorScreen();
  PrintText(reason + " (error " + std::to_string(code) + ")");
  WriteErrorLine(reason + " " + CodeNote(code));
  EndAfterError();
}

// 254: the screen mode is set again, since the picture may be missing
// while any screen is up.
[[noreturn]] void EndWithMissingFiles() {
  ShowErrorScreen();
  PrintText("**** One or more of the QUAZMIR files is missing. ****");
  PrintText("Make sure that you have ALL of the QUAZMIR files in the same directory.");
  PrintText("QUAZMIR will now exit so that you can fix the problem.");
  WriteErrorLine("One or more of the QUAZMIR files is missing.");
  EndAfterError();
}

// 76 and 255 during the set-up: the stored directory is wrong. The answer
// replaces record 2, and the set-up tries it from its retry point.
void AskAgainForDirectory() {
  ClearScreen();
  PrintBannerLines();
  SetTextColour(kRed);
  PrintText("**** The directory path now listed in C:\\QUAZMIR.DAT is either incorrect, or");
  PrintText("some/all of the files necessary to run QUAZMIR are missing. *****");
  SetTextColour(kWhite);
  PrintText("");
  AskForDirectory();
  // A write that fails ends the program (the data file cannot keep any
  // answer); one that succeeds sends the set-up back to its retry point.
  if (PutRecordText(kDataFileHandle, kDirectoryRecord, installation.reply)) {
    installation.retry = true;
  }
}

// A scratch file whose deletion failed and is passed over stays on the
// disk, holding the last game's memory: the user is told which, so it can
// be removed by hand. One that was not there (53, 76) leaves nothing.
void TellOfScratchFileLeft(int16_t code) {
  const FileFailure& failure = LastFileFailure();
  if (failure.operation != FileOperation::Delete || !IsStoreFileName(failure.name)) return;
  if (code == kErrorFileNotFound || code == kErrorPathNotFound) return;
  WriteErrorLine("QUAZMIR cannot delete " + std::string(FileNamePart(failure.name)) + ": " +
                 std::string(CauseOf(code)) + ", so it is left behind " + CodeNote(code));
}

}  // namespace

std::string LastFailureCause() {
  const FileFailure& failure = LastFileFailure();
  const std::string cause = failure.code == kErrorNameTaken && !failure.found.empty()
                                ? "it is " + failure.found
                                : std::string(CauseOf(failure.code));
  return cause + " " + CodeNote(failure.code);
}

void RecoverFromError(int16_t code) {
  if (recovery.cleaningUp) {
    TellOfScratchFileLeft(code);
    return;
  }
  // The loader refuses a missing cartridge itself, as it does an empty one.
  if (recovery.openingCartridge && code == kErrorFileNotFound) return;
  if (recovery.checkingFont && code == kErrorFileNotFound) return;
  if (recovery.openingBatteryFile || recovery.checkingDrop) return;
  if (IsDataFileFailure()) EndWithDataFileFailure(code);
  if (IsStoreFailure(code)) EndWithStoreFailure(code);
  switch (code) {
    case kErrorBadFileName:
    case kErrorFileNotFound:
      EndWithInvalidName(code);
      break;
    case kErrorAccess:
      // In the set-up a directory that cannot be entered, or a font file
      // that cannot be read or a scratch file that cannot be made there,
      // is a wrong directory, not a wrong name.
      if (recovery.settingUp) {
        AskAgainForDirectory();
        return;
      }
      EndWithInvalidName(code);
      break;
    case kErrorPathNotFound:
    case kErrorFontMissing:
      // Outside the set-up the data file is closed and no directory
      // answer could help.
      if (!recovery.settingUp) EndWithInvalidName(code);
      AskAgainForDirectory();
      return;
    case kErrorPictureMissing:
      EndWithMissingFiles();
      break;
    default:
      TellOfScratchFileLeft(code);
      return;
  }
}

}  // namespace quazmir
