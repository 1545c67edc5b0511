// Output files, whole or absent: a new file beside the target renamed into
// place, numbered files created exclusively, and a growing file opened in
// place without following a link. Every host call goes through the
// wrappers of host_calls.h, so tests can fail each one.
#include "platform/files/output_files.h"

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
constexpr int kMaxNumber = 99999;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// What an entry that is not a regular file is, in the reason's words.
std::string KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISFIFO(info.st_mode)) return "a named pipe";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "not a file";
}

std::string NotRegular(const struct stat& info) {
  return "it is " + KindOf(info) + ", not a regular file";
}

// Opens a folder for the calls relative to it; -1 with reason.
int OpenFolder(const std::string& folder, std::string& reason) {
  const int fd = OpenHostFolder(folder);
  if (fd < 0) reason = "its folder cannot be opened: " + HostReason(errno);
  return fd;
}

// Writes, flushes to the disk and closes a file just created in folder as
// name; on any failure removes it and gives the reason.
bool FillNewFile(int folder, const std::string& name, int fd, std::span<const uint8_t> bytes,
                 std::string& reason) {
  const bool written = FinishNewFile(fd, bytes, reason);
  if (!written) HostUnlinkAt(folder, name.c_str(), 0);
  return written;
}

// Writes the first free numbered name in the open folder.
std::string WriteNumberedFileIn(int folder, const std::string& folderPath, std::string_view prefix,
                                std::string_view suffix, std::span<const uint8_t> bytes,
                                std::string& reason);

}  // namespace

bool WriteWholeFile(const std::string& hostPath, std::span<const uint8_t> bytes,
                    std::string& reason) {
  std::string folderPath;
  std::string name;
  if (!SplitHostPath(hostPath, folderPath, name)) {
    reason = "it names no file";
    return false;
  }
  const int folder = OpenFolder(folderPath, reason);
  if (folder < 0) return false;
  const auto done = [folder](bool result) {
    HostClose(folder);
    return result;
  };
  struct stat info;
  if (HostFstatAt(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(info.st_mode)) {
      reason = NotRegular(info);
      return done(false);
    }
  } else if (errno != ENOENT) {
    reason = HostReason(errno);
    return done(false);
  }
  // A leftover of a run that stopped half way, or an entry planted there,
  // goes as a name only; whatever it pointed to stays as it is.
  const std::string newName = name + kNewSuffix;
  if (HostUnlinkAt(folder, newName.c_str(), 0) != 0 && errno != ENOENT) {
    reason = newName + " is in the way: " + HostReason(errno);
    return done(false);
  }
  const int fd = HostOpenAt(folder, newName.c_str(), kNewFileFlags, 0666);
  if (fd < 0) {
    reason = HostReason(errno);
    return done(false);
  }
  if (!FillNewFile(folder, newName, fd, bytes, reason)) return done(false);
  if (HostRenameAt(folder, newName.c_str(), folder, name.c_str()) != 0) {
    reason = HostReason(errno);
    HostUnlinkAt(folder, newName.c_str(), 0);
    return done(false);
  }
  // The rename reaches the disk with the folder. A folder that cannot be
  // flushed holds the whole file, but a power cut may still take it back:
  // the write is refused, in those words.
  if (HostFsync(folder) != 0) {
    reason = "it is written, but its folder cannot be flushed to the disk: " + HostReason(errno);
    return done(false);
  }
  return done(true);
}

std::string WriteNumberedFile(const std::string& folderPath, std::string_view prefix,
                              std::string_view suffix, std::span<const uint8_t> bytes,
                              std::string& reason) {
  const Descriptor folder(OpenFolder(folderPath, reason));
  if (!folder.valid()) return "";
  return WriteNumberedFileIn(folder.fd(), folderPath, prefix, suffix, bytes, reason);
}

std::string WriteNumberedFile(const OwnFolder& folder, const std::string& folderPath,
                              std::string_view prefix, std::string_view suffix,
                              std::span<const uint8_t> bytes, std::string& reason) {
  return WriteNumberedFileIn(folder.fd(), folderPath, prefix, suffix, bytes, reason);
}

namespace {

std::string WriteNumberedFileIn(int folder, const std::string& folderPath, std::string_view prefix,
                                std::string_view suffix, std::span<const uint8_t> bytes,
                                std::string& reason) {
  std::string written;
  for (int number = 1; number <= kMaxNumber && written.empty(); ++number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    const std::string name = std::string(prefix) + digits + std::string(suffix);
    const int fd = HostOpenAt(folder, name.c_str(), kNewFileFlags, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      reason = HostReason(errno);
      break;
    }
    if (!FillNewFile(folder, name, fd, bytes, reason)) break;
    written = folderPath + "/" + name;
  }
  if (written.empty() && reason.empty()) reason = "every number is taken";
  return written;
}

}  // namespace

GrowingFile::~GrowingFile() {
  if (fd_ >= 0) HostClose(fd_);
}

bool GrowingFile::Open(const std::string& hostPath, std::string& reason) {
  std::string ignored;
  if (fd_ >= 0) Close(ignored);
  std::string folderPath;
  std::string name;
  if (!SplitHostPath(hostPath, folderPath, name)) {
    reason = "it names no file";
    return false;
  }
  const Descriptor folder(OpenFolder(folderPath, reason));
  if (!folder.valid()) return false;
  // Looked at first, so a device or a pipe is not even opened. A regular
  // file there goes as a name, so a hard link's other names keep their
  // bytes, and the new file is made where nothing stands.
  struct stat info;
  if (HostFstatAt(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(info.st_mode)) {
      reason = NotRegular(info);
      return false;
    }
    if (HostUnlinkAt(folder.fd(), name.c_str(), 0) != 0) {
      reason = HostReason(errno);
      return false;
    }
  }
  const int fd = HostOpenAt(folder.fd(), name.c_str(), kNewFileFlags, 0666);
  if (fd < 0) {
    reason = HostReason(errno);
    return false;
  }
  if (HostFstat(fd, &info) != 0) {
    reason = HostReason(errno);
    HostClose(fd);
    return false;
  }
  fd_ = fd;
  path_ = hostPath;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return true;
}

bool GrowingFile::PutAt(int64_t offset, std::span<const uint8_t> bytes, std::string& reason) {
  if (fd_ < 0) {
    reason = HostReason(EBADF);
    return false;
  }
  if (PwriteAll(fd_, bytes.data(), bytes.size(), offset)) return true;
  reason = HostReason(errno);
  return false;
}

void GrowingFile::CutTo(int64_t length) {
  if (fd_ >= 0) static_cast<void>(HostFtruncate(fd_, static_cast<off_t>(length)));
}

void GrowingFile::Discard() {
  if (fd_ < 0) return;
  HostClose(fd_);
  fd_ = -1;
  struct stat info;
  if (HostLstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
    HostUnlink(path_.c_str());
  }
}

bool GrowingFile::Close(std::string& reason) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (HostClose(fd) == 0) return true;
  reason = HostReason(errno);
  return false;
}

}  // namespace quazmir
