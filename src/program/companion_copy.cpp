/*
 * Hands the installed data folder, held in the replaceable companionCopy state, to the folder
 * copier and reports only a failed copy. The folder is fixed at build time but can be changed
 * while running, until ResetCompanionCopy restores it.
 */
#include "program/companion_copy.h"

#include "platform/files/dos_files.h"
#include "platform/files/folder_copy.h"
#include "platform/host/program_end.h"

namespace quazmir {

namespace {

#ifdef QUAZMIR_INSTALLED_DATA_DIR
// The macro must expand to a string literal.
constexpr std::string_view kInstalledDataFolder = QUAZMIR_INSTALLED_DATA_DIR;
#else
constexpr std::string_view kInstalledDataFolder = "";
#endif

}  // namespace

CompanionCopyState companionCopy{std::string(kInstalledDataFolder)};

void CopyInstalledCompanionFiles() {
  if (companionCopy.installedFolder.empty()) return;
  const FolderCopyResult result = CopyIntoNewFolder(companionCopy.installedFolder, kCompanionFiles,
                                                    DriveCRoot(), kCompanionFolder);
  // Any outcome but Failed ends silently, so a start with nothing to copy prints no error.
  if (result.outcome != FolderCopyOutcome::Failed) return;
  WriteErrorLine("the companion files of " + companionCopy.installedFolder +
                 " were not copied into C:\\" + std::string(kCompanionFolder) + ": " +
                 result.reason);
}

void ResetCompanionCopy() { companionCopy.installedFolder = std::string(kInstalledDataFolder); }

}  // namespace quazmir
