#pragma once

#include <cstdint>
#include <string>

#include "toolkit/fonts.h"

namespace quazmir {

constexpr int16_t kDataFileHandle = 1;

// The data file's fixed place and its two records.
constexpr const char* kDataFileName = "C:\\QUAZMIR.DAT";
constexpr int32_t kTagRecord = 1;
constexpr int32_t kDirectoryRecord = 2;
constexpr const char* kDataFileTag = "QUAZMIR Data File";

struct InstallationState {
  // Set when a font file was missing; the directory is read and tried again.
  bool retry;
  // The last answer to the directory prompt, upper-cased and trimmed.
  std::string reply;
  // The full name of a font file that the check found empty (or made)
  // until it is deleted again, "" when there is none.
  std::string emptyFont;
};
extern InstallationState installation;

// Reads or creates C:\QUAZMIR.DAT, makes the installation directory current
// and loads both fonts, asking for the directory when needed.
void SetUpInstallation();

// Pieces of the text screens shared with the error recovery: the banner
// line, the maker's notice and an empty line; the directory prompt, whose
// reply is kept upper-cased and trimmed in installation.reply.
void PrintBannerLines();
void AskForDirectory();

// Deletes the empty font file of an unfinished check, so that an end in
// the middle of it leaves none behind.
void RemoveEmptyFontFile();

void ResetInstallation();

}  // namespace quazmir
