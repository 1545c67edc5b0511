// Whole folders: a new folder beside the old one, flushed, then swapped in
// by one exchange of names (or by two renames where the host refuses it).
#include "platform/files/whole_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/host_calls.h"
#include "platform/files/host_paths.h"

namespace quazmir {

namespace {

constexpr const char* kNewSuffix = ".new";
constexpr const char* kOldSuffix = ".old";
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kFileMode = 0666;

std::function<void(int32_t)> folderWatch;
int32_t folderSteps = 0;

void Step() {
  if (folderWatch) folderWatch(++folderSteps);
}

// A folder's path cut into its parent and its name; "slot1/" names slot1.
bool SplitPath(const std::string& hostPath, std::string& parent, std::string& name) {
  return SplitHostPath(WithoutTrailingSlashes(hostPath), parent, name);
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

// Removes a folder of plain entries and the folder itself; best effort.
void RemoveFolder(int parent, const std::string& name) {
  const int fd = HostOpenAt(parent, name.c_str(), kFolderFlags);
  if (fd < 0) {
    HostUnlinkAt(parent, name.c_str(), 0);  // a link or a file in the way goes as a name
    return;
  }
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    HostClose(fd);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    HostUnlinkAt(dirfd(listing), entryName.c_str(), 0);
  }
  closedir(listing);
  HostUnlinkAt(parent, name.c_str(), AT_REMOVEDIR);
}

void Settle(int parent, const std::string& name) {
  const std::string newName = name + kNewSuffix;
  const std::string oldName = name + kOldSuffix;
  if (KindAt(parent, newName) != EntryKind::Missing) RemoveFolder(parent, newName);
  if (KindAt(parent, oldName) != EntryKind::Folder) return;
  if (KindAt(parent, name) == EntryKind::Missing) {
    HostRenameAt(parent, oldName.c_str(), parent, name.c_str());
  } else {
    RemoveFolder(parent, oldName);
  }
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
  if (mkdirat(parent, newName.c_str(), kFolderMode) != 0) {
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
bool SwapIn(int parent, const std::string& newName, const std::string& name, std::string& reason) {
  Step();
  if (HostExchangeAt(parent, newName.c_str(), parent, name.c_str()) == 0) {
    RemoveFolder(parent, newName);  // the old one now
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
  RemoveFolder(parent, oldName);
  return true;
}

}  // namespace

bool WriteWholeFolder(const std::string& hostPath, std::span<const FolderFile> files,
                      std::string& reason) {
  std::string parentPath;
  std::string name;
  if (!SplitPath(hostPath, parentPath, name)) {
    reason = "it names no folder";
    return false;
  }
  const Descriptor parent(OpenHostFolder(parentPath));
  if (parent.fd() < 0) {
    reason = "its folder cannot be opened: " + HostReason(errno);
    return false;
  }
  Settle(parent.fd(), name);
  std::string what;
  const EntryKind kind = KindAt(parent.fd(), name, &what);
  if (kind == EntryKind::Other) {
    reason = name + " is " + what;
    return false;
  }
  const std::string newName = name + kNewSuffix;
  bool done = FillNewFolder(parent.fd(), newName, files, reason);
  if (done && kind == EntryKind::Folder) {
    done = SwapIn(parent.fd(), newName, name, reason);
  } else if (done) {
    Step();
    if (HostRenameAt(parent.fd(), newName.c_str(), parent.fd(), name.c_str()) != 0) {
      reason = HostReason(errno);
      done = false;
    }
  }
  if (!done) {
    RemoveFolder(parent.fd(), newName);
    return false;
  }
  // The names reach the disk with the parent. One that cannot be flushed
  // holds the whole folder, but a power cut may still take it back: the
  // write is refused, in those words.
  if (HostFsync(parent.fd()) != 0) {
    reason = "it is written, but its folder cannot be flushed to the disk: " + HostReason(errno);
    return false;
  }
  return true;
}

void SettleFolder(const std::string& hostPath) {
  std::string parentPath;
  std::string name;
  SplitPath(hostPath, parentPath, name);
  const Descriptor parent(OpenHostFolder(parentPath));
  if (parent.fd() >= 0 && !name.empty()) Settle(parent.fd(), name);
}

bool IsFolder(const std::string& hostPath) {
  struct stat info;
  return HostLstat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NotAFolder(const std::string& hostPath) {
  struct stat info;
  if (HostLstat(hostPath.c_str(), &info) != 0) return "does not exist";
  if (S_ISLNK(info.st_mode)) return "is a symbolic link";
  return S_ISDIR(info.st_mode) ? "" : "is not a folder";
}

bool HostEntryExists(const std::string& hostPath) {
  struct stat info;
  return HostLstat(hostPath.c_str(), &info) == 0;
}

namespace {

// Opened without waiting: a named pipe or a device opens at once and is
// then refused as no regular file.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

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

bool ReadFolderFile(const std::string& hostPath, const std::string& name,
                    std::vector<uint8_t>& bytes, std::string& reason, const ReadSize& size) {
  std::string parentPath;
  std::string folderName;
  SplitPath(hostPath, parentPath, folderName);
  SettleFolder(hostPath);
  const Descriptor folder(HostOpen(hostPath.c_str(), kFolderFlags));
  if (folder.fd() < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      struct stat info;
      const bool link = HostLstat(hostPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
      reason = folderName + (link ? " is a symbolic link" : " is not a folder");
    } else if (errno == ENOENT) {
      reason = "there is no " + folderName;
    } else {
      reason = folderName + ": " + HostReason(errno);
    }
    return false;
  }
  const Descriptor file(HostOpenAt(folder.fd(), name.c_str(), kReadFlags));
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
