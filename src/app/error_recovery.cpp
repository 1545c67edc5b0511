// The program's one error recovery. Every failing operation ends up here
// with its number; returning resumes the program after the failed step.
#include "app/error_recovery.h"

#include <string>

#include "app/installation.h"
#include "app/shutdown.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/system.h"
#include "ui/fonts.h"
#include "ui/interface_palette.h"

namespace quazmir {

RecoveryState recovery;

namespace {

constexpr std::string_view kInvalidName = "Invalid filename, terminating program...";
constexpr int16_t kInvalidNameFont = 0;
constexpr int16_t kInvalidNameX = 80;
constexpr int16_t kInvalidNameY = 254;
constexpr int16_t kInvalidNameColour = kBlack;

[[noreturn]] void EndAfterError() {
  RemoveStoreFiles();
  EndProgram(kStatusAfterError);
}

// Before the title screen there is nothing to draw the invalid-name message
// on (and no font may be loaded yet), so a one-line reason is printed on the
// text screen instead.
[[noreturn]] void EndWithReason(std::string_view reason, int16_t code) {
  SetTextColour(kRed);
  PrintText(std::string(reason) + " (error " + std::to_string(code) + "), terminating program...");
  EndAfterError();
}

// 52, 53 and 75, and a directory that does not exist outside the set-up.
[[noreturn]] void EndWithInvalidName(int16_t code) {
  if (!recovery.titleShown) EndWithReason("QUAZMIR cannot open a file it needs", code);
  DrawText(kInvalidNameFont, kInvalidName, kInvalidNameX, kInvalidNameY, kInvalidNameColour);
  EndAfterError();
}

// 254: the screen mode is set again, since the picture may be missing
// while any screen is up.
[[noreturn]] void EndWithMissingFiles() {
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  ClearScreen();
  PrintBannerLines();
  SetTextColour(kRed);
  PrintText("**** One or more of the QUAZMIR files is missing. ****");
  PrintText("Make sure that you have ALL of the QUAZMIR files in the same directory.");
  PrintText("QUAZMIR will now exit so that you can fix the problem.");
  EndAfterError();
}

// 76 and 255 during the set-up: the stored directory is wrong. The answer
// replaces record 2, and the set-up goes on with its next step.
void AskAgainForDirectory() {
  ClearScreen();
  PrintBannerLines();
  SetTextColour(kRed);
  PrintText("**** The directory path now listed in C:\\QUAZMIR.DAT is either incorrect, or");
  PrintText("some/all of the files necessary to run QUAZMIR are missing. *****");
  SetTextColour(kWhite);
  PrintText("");
  AskForDirectory();
  PutRecordText(kDataFileHandle, kDirectoryRecord, installation.reply);
}

}  // namespace

void RecoverFromError(int16_t code) {
  if (recovery.cleaningUp) return;
  // The loader refuses a missing cartridge itself, as it does an empty one.
  if (recovery.openingCartridge && code == kErrorFileNotFound) return;
  if (recovery.openingDataFile) EndWithReason("QUAZMIR cannot open C:\\QUAZMIR.DAT", code);
  switch (code) {
    case kErrorBadFileName:
    case kErrorFileNotFound:
    case kErrorAccess:
      EndWithInvalidName(code);
    case kErrorPathNotFound:
    case kErrorFontMissing:
      // Outside the set-up the data file is closed and no directory
      // answer could help.
      if (!recovery.settingUp) EndWithInvalidName(code);
      AskAgainForDirectory();
      return;
    case kErrorPictureMissing:
      EndWithMissingFiles();
    default:
      return;
  }
}

void ResetErrorRecovery() { recovery = {}; }

}  // namespace quazmir
