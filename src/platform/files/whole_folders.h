// Folders of a few files, written whole or not at all and read back
// without following a link: a saved machine is one. A folder is written new
// beside its place and swapped in, so the one it replaces stays until the
// new one is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quazmir {

struct FolderFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Replaces the folder hostPath (its parent must exist) with one holding
// exactly these files: written as hostPath + ".new", every file and the
// folder flushed to the disk, then exchanged with the old folder in one
// step, or where the host refuses the exchange, the old one renamed to
// hostPath + ".old", the new one into place and the old one removed. An
// entry at hostPath that is not a folder (a link too) is refused and left
// as it is. On a failure hostPath is as it was, no ".new" is left, and
// reason says what went wrong; only when the last step, the flush of the
// parent, fails is the new folder already in place, and the reason says
// that it is written.
bool WriteWholeFolder(const std::string& hostPath, std::span<const FolderFile> files,
                      std::string& reason);

// Finishes or undoes what a write stopped half way left: a ".new" goes; an
// ".old" goes when the folder is in place, and goes back into place when it
// is not. WriteWholeFolder and ReadFolderFile do this first themselves.
void SettleFolder(const std::string& hostPath);

// Whether hostPath is a folder, not through a link; whether there is an
// entry of any kind there (a dangling link too).
bool IsFolder(const std::string& hostPath);
bool HostEntryExists(const std::string& hostPath);
// What keeps hostPath from being a folder of its own ("is a symbolic
// link", "is not a folder", "does not exist"), "" when it is one.
std::string NotAFolder(const std::string& hostPath);

// The size a read takes: exactly exact bytes when exact is not negative,
// else at most most. A file of another size is refused before it is read.
struct ReadSize {
  int64_t most = INT64_MAX;
  int64_t exact = -1;
};

// Reads the regular file name in the folder hostPath whole; neither the
// folder nor the file may be a link, and a named pipe or a device is
// refused without waiting on it. False with reason ("there is no
// PRGROM.tmp", "slot3 is a symbolic link", "MACHINE.TXT: it holds 9 bytes,
// more than 8") otherwise.
bool ReadFolderFile(const std::string& hostPath, const std::string& name,
                    std::vector<uint8_t>& bytes, std::string& reason, const ReadSize& size = {});

// Reads a regular file whole, not through a link; false with reason.
bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, std::string& reason,
                  const ReadSize& size = {});

// For tests: called before each step of WriteWholeFolder that reaches the
// disk (making the new folder, each file, the folder's flush, the swap),
// numbered from 1; the watch may end the process. An empty one ends it.
void WatchFolderSteps(std::function<void(int32_t step)> watch);

}  // namespace quazmir
