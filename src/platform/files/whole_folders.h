// Folders of a few files, written whole or not at all and read back
// without following a link: a saved machine is one. A folder is written new
// beside its place and swapped in, so the one it replaces stays until the
// new one is whole. Below the folder a caller names, every level is opened
// once, relative to the level above, and every file in it is made, opened,
// renamed and removed relative to that level: a link swapped in for a level
// after it was opened changes nothing, and one swapped in before is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/host_paths.h"

namespace quazmir {

struct FolderFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The folders a writer may replace or remove: ones that hold nothing but
// entries of these names, none of them a folder. A folder to be replaced
// must also be empty or hold the file marker whose first line markerFits
// accepts (when there is a marker); a leftover ".new" or ".old" needs only
// the names.
struct FolderKind {
  std::string what;  // in a refusal: "DIR is not a saved machine"
  std::vector<std::string> names;
  std::string marker;
  std::function<bool(std::string_view firstLine)> markerFits;
};

// The size a read takes: exactly exact bytes when exact is not negative,
// else at most most. A file of another size is refused before it is read.
struct ReadSize {
  int64_t most = INT64_MAX;
  int64_t exact = -1;
};

// An open folder, reached either by the path a user gave (whatever links
// that path holds are the user's own) or one level below another open
// folder, never through a link.
class OwnFolder {
 public:
  OwnFolder() = default;
  // The folder at hostPath; an invalid one with reason when it cannot be
  // opened.
  static OwnFolder Open(const std::string& hostPath, std::string& reason);

  // The folder name inside this one, not through a link; made first when
  // it is missing and make is set. An invalid one with reason otherwise
  // ("saves is a symbolic link", "slot1 is not a folder", "there is no
  // slot1").
  OwnFolder Enter(const std::string& name, bool make, std::string& reason) const;

  // Replaces the folder name with one holding exactly these files: written
  // as name + ".new", every file and the folder flushed to the disk, then
  // exchanged with the old folder in one step, or where the host refuses
  // the exchange, the old one renamed to name + ".old", the new one into
  // place and the old one removed. An entry at name that is not a folder
  // of kind (a link, a file, a folder of the user's) is refused ("slot1 is
  // a symbolic link", "DIR is not a saved machine") and left as it is. On
  // a failure name is as it was, no ".new" is left, and reason says what
  // went wrong.
  bool WriteWhole(const std::string& name, std::span<const FolderFile> files,
                  const FolderKind& kind, std::string& reason) const;

  // Finishes or undoes what a write stopped half way left: a ".new" of kind
  // goes; an ".old" of kind goes when the folder is in place, and goes back
  // into place when it is not. False with the reason when one that is not
  // of kind is in the way ("slot1.new is in the way: it holds notes.txt").
  bool Settle(const std::string& name, const FolderKind& kind, std::string& reason) const;

  // Reads the regular file name in this folder whole; a link, a named pipe
  // or a device is refused without waiting on it. False with reason ("there
  // is no PRGROM.tmp", "MACHINE.TXT: it holds 9 bytes, more than 8").
  bool ReadFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason,
                const ReadSize& size = {}) const;

  // Whether there is an entry of any kind at name (a dangling link too).
  bool Has(const std::string& name) const;

  bool valid() const { return folder_.valid(); }
  // An invalid folder that was not there (it, or a folder on its path, is
  // missing), for a caller to tell from a refusal without its words.
  bool missing() const { return missing_; }
  // The descriptor, for the file layer's other writers to work relative to.
  int fd() const { return folder_.fd(); }

 private:
  explicit OwnFolder(int fd, bool missing = false) : folder_(fd), missing_(missing) {}
  Descriptor folder_;
  bool missing_ = false;
};

// The same for a folder by its path: the folder's parent is opened as the
// path gives it, the rest as OwnFolder does.
bool WriteWholeFolder(const std::string& hostPath, std::span<const FolderFile> files,
                      const FolderKind& kind, std::string& reason);
bool SettleFolder(const std::string& hostPath, const FolderKind& kind, std::string& reason);
bool ReadFolderFile(const std::string& hostPath, const std::string& name,
                    std::vector<uint8_t>& bytes, std::string& reason, const ReadSize& size = {});

// The folder hostPath cut into its parent and its name: the parent opened
// as the path gives it, with name its last part ("slot1/" names slot1).
// An invalid folder with reason when the path names no folder or the
// parent cannot be opened.
OwnFolder OpenParent(const std::string& hostPath, std::string& name, std::string& reason);

// The folder name inside the folder base: base is made when it is missing
// and make is set, and opened as its path gives it (the links on that path
// are the user's own); name is made too, and never taken through a link.
OwnFolder OpenFolderBelow(const std::string& base, const std::string& name, bool make,
                          std::string& reason);

// Whether there is an entry of any kind at hostPath (a dangling link too).
bool HostEntryExists(const std::string& hostPath);

// Reads a regular file whole, not through a link; false with reason.
bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, std::string& reason,
                  const ReadSize& size = {});

// For tests: called before each step of a whole folder's write that reaches
// the disk (making the new folder, each file, the folder's flush, the swap),
// numbered from 1; the watch may end the process. An empty one ends it.
void WatchFolderSteps(std::function<void(int32_t step)> watch);

}  // namespace quazmir
