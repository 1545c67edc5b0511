// Whole folders: a new folder beside the old one, flushed, then swapped in
// by one exchange of names (or by two renames where the host refuses it),
// every step relative to the descriptor of the folder above.
#include "platform/files/whole_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/files/host_calls.h"
#include "platform/files/host_paths.h"
#include "platform/host/host_folders.h"

namespace quazmir {

namespace {

constexpr const char* kNewSuffix = ".new";
constexpr const char* kOldSuffix = ".old";
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// Opened without waiting: a named pipe or a device opens at once and is
// then refused as no regular file.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kFileMode = 0666;
// The marker's first line is looked for in its first bytes only.
constexpr size_t kMarkerLineBytes = 64;

std::function<void(int32_t)> folderWatch;
int32_t folderSteps = 0;

void Step() {
  if (folderWatch) folderWatch(++folderSteps);
}

enum class EntryKind { Missing, Folder, Other };

EntryKind KindAt(int parent, const std::string& name, std::string* what = nullptr) {
  struct stat info;
  if (HostFstatAt(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryKind::Missing;
  }
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (what != nullptr) *what = S_ISLNK(info.st_mode) ? "a symbolic link" : "not a folder";
  return EntryKind::Other;
}

// Why an open of the folder name in parent failed, in words.
std::string FolderRefusal(int parent, const std::string& name, int error) {
  if (error == ELOOP || error == ENOTDIR) {
    std::string what = "not a folder";
    KindAt(parent, name, &what);
    return name + " is " + what;
  }
  if (error == ENOENT) return "there is no " + name;
  return name + ": " + HostReason(error);
}

// The names in an open folder, but for "." and ".."; false when it cannot
// be listed whole.
bool ListNames(int folder, std::vector<std::string>& names) {
  return HostListNames(folder, names) == 0;
}

// The first entry of the open folder that keeps it from being of kind, ""
// when there is none.
std::string StrayEntry(int folder, const FolderKind& kind) {
  std::vector<std::string> names;
  if (!ListNames(folder, names)) return ".";
  for (const std::string& name : names) {
    const bool named = std::find(kind.names.begin(), kind.names.end(), name) != kind.names.end();
    if (!named || KindAt(folder, name) == EntryKind::Folder) return name;
  }
  return "";
}

// Whether the open folder's marker begins with a line its kind accepts.
bool MarkerFits(int folder, const FolderKind& kind) {
  if (kind.marker.empty()) return true;
  const Descriptor marker(HostOpenAt(folder, kind.marker.c_str(), kReadFlags));
  if (!marker.valid()) return false;
  struct stat info;
  if (HostFstat(marker.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::string start(kMarkerLineBytes, '\0');
  const int64_t got =
      PreadAll(marker.fd(), reinterpret_cast<uint8_t*>(start.data()), start.size(), 0);
  if (got <= 0) return false;
  start.resize(static_cast<size_t>(got));
  const size_t end = start.find('\n');
  return end != std::string::npos && kind.markerFits &&
         kind.markerFits(std::string_view(start).substr(0, end));
}

// Removes a folder of kind and its entries, each as a name relative to the
// folder's own descriptor; a link or a file in the way goes as a name, its
// target untouched. False with the reason when the folder holds anything
// else, which then stays as it is.
bool RemoveFolder(int parent, const std::string& name, const FolderKind& kind,
                  std::string& reason) {
  const Descriptor folder(HostOpenAt(parent, name.c_str(), kFolderFlags));
  if (!folder.valid()) {
    if (errno == ENOENT) return true;
    HostUnlinkAt(parent, name.c_str(), 0);
    return true;
  }
  if (const std::string stray = StrayEntry(folder.fd(), kind); !stray.empty()) {
    reason = name + " is in the way: it holds " + stray;
    return false;
  }
  std::vector<std::string> names;
  ListNames(folder.fd(), names);
  for (const std::string& entry : names) HostUnlinkAt(folder.fd(), entry.c_str(), 0);
  HostUnlinkAt(parent, name.c_str(), AT_REMOVEDIR);
  return true;
}

bool SettleAt(int parent, const std::string& name, const FolderKind& kind, std::string& reason) {
  const std::string newName = name + kNewSuffix;
  const std::string oldName = name + kOldSuffix;
  // A write only ever leaves a folder at the ".new" name: a file or a link
  // there is someone else's, and stays.
  std::string what;
  const EntryKind leftover = KindAt(parent, newName, &what);
  if (leftover == EntryKind::Other) {
    reason = newName + " is in the way: it is " + what;
    return false;
  }
  if (leftover == EntryKind::Folder && !RemoveFolder(parent, newName, kind, reason)) {
    return false;
  }
  if (KindAt(parent, oldName) != EntryKind::Folder) return true;
  if (KindAt(parent, name) == EntryKind::Missing) {
    HostRenameAt(parent, oldName.c_str(), parent, name.c_str());
    return true;
  }
  return RemoveFolder(parent, oldName, kind, reason);
}

bool WriteFile(int folder, const FolderFile& file, std::string& reason) {
  Step();
  const int fd = HostOpenAt(folder, file.name.c_str(), kNewFileFlags, kFileMode);
  if (fd < 0) {
    reason = file.name + ": " + HostReason(errno);
    return false;
  }
  if (FinishNewFile(fd, file.bytes, reason)) return true;
  reason = file.name + ": " + reason;
  return false;
}

// The new folder at newName, made and filled; false with reason.
bool FillNewFolder(int parent, const std::string& newName, std::span<const FolderFile> files,
                   std::string& reason) {
  Step();
  if (HostMkdirAt(parent, newName.c_str(), kFolderMode) != 0) {
    reason = HostReason(errno);
    return false;
  }
  const Descriptor folder(HostOpenAt(parent, newName.c_str(), kFolderFlags));
  if (folder.fd() < 0) {
    reason = HostReason(errno);
    return false;
  }
  for (const FolderFile& file : files) {
    if (!WriteFile(folder.fd(), file, reason)) return false;
  }
  Step();
  if (HostFsync(folder.fd()) != 0) {
    reason = HostReason(errno);
    return false;
  }
  return true;
}

// Puts the new folder in place of an old one.
bool SwapIn(int parent, const std::string& newName, const std::string& name, const FolderKind& kind,
            std::string& reason) {
  Step();
  std::string ignored;
  if (HostExchangeAt(parent, newName.c_str(), parent, name.c_str()) == 0) {
    RemoveFolder(parent, newName, kind, ignored);  // the old one now
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    reason = HostReason(errno);
    return false;
  }
  const std::string oldName = name + kOldSuffix;
  if (HostRenameAt(parent, name.c_str(), parent, oldName.c_str()) != 0) {
    reason = HostReason(errno);
    return false;
  }
  Step();
  if (HostRenameAt(parent, newName.c_str(), parent, name.c_str()) != 0) {
    reason = HostReason(errno);
    HostRenameAt(parent, oldName.c_str(), parent, name.c_str());
    return false;
  }
  RemoveFolder(parent, oldName, kind, ignored);
  return true;
}

// What keeps the entry at name from being replaced, "" when nothing does.
std::string NotReplaceable(int parent, const std::string& name, EntryKind entry,
                           const std::string& what, const FolderKind& kind) {
  if (entry == EntryKind::Other) return name + " is " + what;
  if (entry == EntryKind::Missing) return "";
  const Descriptor folder(HostOpenAt(parent, name.c_str(), kFolderFlags));
  if (!folder.valid()) return FolderRefusal(parent, name, errno);
  std::vector<std::string> names;
  if (!ListNames(folder.fd(), names)) return name + " cannot be listed: " + HostReason(errno);
  if (names.empty()) return "";
  if (StrayEntry(folder.fd(), kind).empty() && MarkerFits(folder.fd(), kind)) return "";
  return name + " is not " + kind.what;
}

// The size is checked from fstat before a byte is read, so a file of any
// size is refused without its room being taken.
// The reason names the file as name ("it" when name is empty).
bool ReadAll(int fd, const std::string& name, const ReadSize& size, std::vector<uint8_t>& bytes,
             std::string& reason) {
  const std::string said = name.empty() ? "it" : name;
  const std::string prefix = name.empty() ? "" : name + ": ";
  struct stat info;
  if (HostFstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = prefix + "it is not a regular file";
    return false;
  }
  const int64_t held = info.st_size;
  if (size.exact >= 0 && held != size.exact) {
    reason = said + " holds " + std::to_string(held) + " bytes, not " + std::to_string(size.exact);
    return false;
  }
  if (size.exact < 0 && held > size.most) {
    reason =
        said + " holds " + std::to_string(held) + " bytes, more than " + std::to_string(size.most);
    return false;
  }
  bytes.assign(static_cast<size_t>(info.st_size), 0);
  const int64_t got = PreadAll(fd, bytes.data(), bytes.size(), 0);
  if (got < 0) {
    reason = prefix + HostReason(errno);
    return false;
  }
  bytes.resize(static_cast<size_t>(got));
  if (size.exact >= 0 && got != size.exact) {  // cut short while it was read
    reason = said + " holds " + std::to_string(got) + " bytes, not " + std::to_string(size.exact);
    return false;
  }
  return true;
}

}  // namespace

OwnFolder OwnFolder::Open(const std::string& hostPath, std::string& reason) {
  const int fd = OpenHostFolder(hostPath);
  if (fd >= 0) return OwnFolder(fd);
  const int error = errno;
  reason = "its folder cannot be opened: " + HostReason(error);
  errno = error;
  return OwnFolder(-1, error == ENOENT);
}

OwnFolder OwnFolder::Enter(const std::string& name, bool make, std::string& reason) const {
  int fd = HostOpenAt(folder_.fd(), name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT && make) {
    if (HostMkdirAt(folder_.fd(), name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      reason = name + ": " + HostReason(errno);
      return OwnFolder();
    }
    fd = HostOpenAt(folder_.fd(), name.c_str(), kFolderFlags);
  }
  if (fd >= 0) return OwnFolder(fd);
  const int error = errno;
  reason = FolderRefusal(folder_.fd(), name, error);
  return OwnFolder(-1, error == ENOENT);
}

bool OwnFolder::WriteWhole(const std::string& name, std::span<const FolderFile> files,
                           const FolderKind& kind, std::string& reason) const {
  const int parent = folder_.fd();
  if (!SettleAt(parent, name, kind, reason)) return false;
  std::string what;
  const EntryKind entry = KindAt(parent, name, &what);
  if (reason = NotReplaceable(parent, name, entry, what, kind); !reason.empty()) return false;
  const std::string newName = name + kNewSuffix;
  bool done = FillNewFolder(parent, newName, files, reason);
  if (done && entry == EntryKind::Folder) {
    done = SwapIn(parent, newName, name, kind, reason);
  } else if (done) {
    Step();
    if (HostRenameAt(parent, newName.c_str(), parent, name.c_str()) != 0) {
      reason = HostReason(errno);
      done = false;
    }
  }
  if (!done) {
    std::string ignored;
    RemoveFolder(parent, newName, kind, ignored);
    return false;
  }
  // The names reach the disk with the parent. One that cannot be flushed
  // holds the whole folder, but a power cut may still take it back: the
  // write is refused, in those words.
  if (HostFsync(parent) != 0) {
    reason = "it is written, but its folder cannot be flushed to the disk: " + HostReason(errno);
    return false;
  }
  return true;
}

bool OwnFolder::Settle(const std::string& name, const FolderKind& kind, std::string& reason) const {
  return SettleAt(folder_.fd(), name, kind, reason);
}

bool OwnFolder::ReadFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason,
                         const ReadSize& size) const {
  const Descriptor file(HostOpenAt(folder_.fd(), name.c_str(), kReadFlags));
  if (file.fd() < 0) {
    if (errno == ENOENT) {
      reason = "there is no " + name;
    } else if (errno == ELOOP) {
      reason = name + " is a symbolic link";
    } else {
      reason = name + ": " + HostReason(errno);
    }
    return false;
  }
  return ReadAll(file.fd(), name, size, bytes, reason);
}

bool OwnFolder::Has(const std::string& name) const {
  return KindAt(folder_.fd(), name) != EntryKind::Missing;
}

OwnFolder OpenParent(const std::string& hostPath, std::string& name, std::string& reason) {
  std::string parentPath;
  if (!SplitHostPath(WithoutTrailingSlashes(hostPath), parentPath, name)) {
    reason = "it names no folder";
    return OwnFolder();
  }
  return OwnFolder::Open(parentPath, reason);
}

OwnFolder OpenFolderBelow(const std::string& base, const std::string& name, bool make,
                          std::string& reason) {
  if (make) MakeDirectories(base);
  OwnFolder folder = OwnFolder::Open(base, reason);
  if (folder.missing()) reason = "there is no " + base;
  if (!folder.valid()) return folder;
  return folder.Enter(name, make, reason);
}

bool WriteWholeFolder(const std::string& hostPath, std::span<const FolderFile> files,
                      const FolderKind& kind, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(hostPath, name, reason);
  return parent.valid() && parent.WriteWhole(name, files, kind, reason);
}

bool SettleFolder(const std::string& hostPath, const FolderKind& kind, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(hostPath, name, reason);
  return parent.valid() && parent.Settle(name, kind, reason);
}

bool ReadFolderFile(const std::string& hostPath, const std::string& name,
                    std::vector<uint8_t>& bytes, std::string& reason, const ReadSize& size) {
  std::string folderName;
  const OwnFolder parent = OpenParent(hostPath, folderName, reason);
  if (!parent.valid()) return false;
  const OwnFolder folder = parent.Enter(folderName, false, reason);
  return folder.valid() && folder.ReadFile(name, bytes, reason, size);
}

bool HostEntryExists(const std::string& hostPath) {
  struct stat info;
  return HostLstat(hostPath.c_str(), &info) == 0;
}

bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, std::string& reason,
                  const ReadSize& size) {
  const Descriptor file(HostOpen(hostPath.c_str(), kReadFlags));
  if (file.fd() < 0) {
    reason = errno == ELOOP ? "it is a symbolic link" : HostReason(errno);
    return false;
  }
  return ReadAll(file.fd(), "", size, bytes, reason);
}

void WatchFolderSteps(std::function<void(int32_t step)> watch) {
  folderWatch = std::move(watch);
  folderSteps = 0;
}

}  // namespace quazmir
