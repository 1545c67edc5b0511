// Copies a set of files from one host folder into a folder made new for
// them, whole or not at all.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quazmir {

enum class FolderCopyOutcome {
  Copied,         // the folder exists now, holding every file
  TargetExists,   // the parent already has an entry of that name (any case)
  SourceMissing,  // the source folder or one of the files is not there
  Failed,         // something went wrong on the way (see reason)
};

struct FolderCopyResult {
  FolderCopyOutcome outcome;
  std::string reason;  // for Failed: what failed, with the host's words
};

// Makes parentFolder (and the folders above it) when missing, then, unless
// it already has an entry named folderName in any letter case, copies the
// named files of sourceFolder into a new folder folderName in it. No link is
// followed below parentFolder or for a source file: a link in the way is an
// entry that exists, a source file that is a link fails the copy. The files
// are written into a private staging folder, each as a new file flushed to
// the disk and renamed into place, and the staging folder takes its name
// last, only when no entry of that name has appeared meanwhile. Every
// write, flush and close is checked; after a failure the staging folder is
// removed again, so nothing is left behind, except when the one step that
// fails is the last flush of the parent: the folder is in place then, but a
// crash of the host may still lose it.
FolderCopyResult CopyIntoNewFolder(const std::string& sourceFolder,
                                   std::span<const std::string_view> names,
                                   const std::string& parentFolder, std::string_view folderName);

}  // namespace quazmir
