// The companion files of an installed QUAZMIR: on a start where drive C has
// no QUAZMIR folder yet, they are copied there from the data folder of the
// install prefix, so the first-time set-up finds them in C:\QUAZMIR.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quazmir {

// The files an installation brings along, and the folder of drive C they go
// to.
constexpr std::array<std::string_view, 4> kCompanionFiles = {"FONT0000.DSF", "FONT0001.DSF",
                                                             "QUAZMIR.BMP", "DEMO.NES"};
constexpr std::string_view kCompanionFolder = "QUAZMIR";

struct CompanionCopyState {
  // The host folder the installed companion files are looked for in; ""
  // looks nowhere. Starts as the install prefix's data folder, fixed when
  // the program was built.
  std::string installedFolder;
};
extern CompanionCopyState companionCopy;

// Copies every companion file from companionCopy.installedFolder into a new
// folder QUAZMIR of drive C, when drive C has no entry of that name in any
// case and all of the files are there. A copy that fails leaves drive C as
// it was and says why in one line on standard error; the set-up then asks
// as it does without an installation.
void CopyInstalledCompanionFiles();

void ResetCompanionCopy();

}  // namespace quazmir
