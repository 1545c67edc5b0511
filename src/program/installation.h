#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/fonts.h"

namespace quazmir {

// The data file's fixed place and its two records.
constexpr const char* kDataFileName = "C:\\QUAZMIR.DAT";
constexpr int32_t kTagRecord = 1;
constexpr int32_t kDirectoryRecord = 2;
constexpr const char* kDataFileTag = "QUAZMIR Data File";

// Why an answer of more characters than a record holds is refused.
constexpr std::string_view kPathTooLong = "the path is longer than 126 characters";

struct InstallationState {
  // Set when a prompt has stored a new answer: the directory is read and
  // tried again from the start.
  bool retry;
  // The last answer to the directory prompt, upper-cased and trimmed.
  std::string reply;
  // The window's first-time set-up shows C:\QUAZMIR already typed when the
  // companion files are there; headless scripts type their answer.
  bool offerCompanionFolder;
};
extern InstallationState installation;

// Reads or creates C:\QUAZMIR.DAT, makes the installation directory current
// and loads both fonts, asking for the directory when needed.
void SetUpInstallation();

// Pieces of the text screens shared with the error recovery: the banner
// line, the maker's notice and an empty line; the directory prompt, whose
// reply is kept upper-cased and trimmed in installation.reply (an answer
// over 126 characters is refused and asked for again).
void PrintBannerLines();
void AskForDirectory(std::string_view typed = {});

void ResetInstallation();

}  // namespace quazmir
