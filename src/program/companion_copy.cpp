#include "program/companion_copy.h"

#include "platform/files/dos_files.h"
#include "platform/files/folder_copy.h"
#include "platform/host/host_folders.h"
#include "platform/host/program_end.h"
#include "program/program_state.h"

namespace quazmir {

namespace {

#ifdef QUAZMIR_INSTALLED_DATA_DIR
constexpr std::string_view kInstalledDataFolder = QUAZMIR_INSTALLED_DATA_DIR;
#else
constexpr std::string_view kInstalledDataFolder = "";
#endif
// The data folder as seen from the installed programs' folder, so an
// installation moved with cmake --install --prefix finds its own files.
#ifdef QUAZMIR_INSTALLED_DATA_FROM_PROGRAM
constexpr std::string_view kDataFromProgram = QUAZMIR_INSTALLED_DATA_FROM_PROGRAM;
#else
constexpr std::string_view kDataFromProgram = "";
#endif

// The prefix's data folder beside the running program when it holds the
// companion files, else the one the build was configured with.
std::string InstalledDataFolder() {
  const std::string program = ProgramFolder();
  if (!program.empty() && !kDataFromProgram.empty()) {
    const std::string beside = program + "/" + std::string(kDataFromProgram);
    if (HasEveryFile(beside, kCompanionFiles)) return beside;
  }
  return std::string(kInstalledDataFolder);
}

}  // namespace

CompanionCopyState companionCopy{InstalledDataFolder()};
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetCompanionCopy);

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

void ResetCompanionCopy() { companionCopy.installedFolder = InstalledDataFolder(); }

}  // namespace quazmir
