// The program's own files in the installation directory, opened relative to
// its descriptor and following no link: the scratch files, made or reused
// and removed only as the very entry they were, and the data file, which
// every put replaces whole and renames into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files/files_state.h"
#include "platform/files/host_calls.h"
#include "platform/files/host_paths.h"

namespace quazmir {

using namespace dos;

namespace {

bool IsLink(const struct stat& info) {
  return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1);
}

// What an entry is when it is none of the program's files to use, nullptr
// when it is a regular file of the user's that may be written. Links are
// told apart before this.
const char* ForeignKind(const struct stat& info, bool needsWriting) {
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISFIFO(info.st_mode)) return "a named pipe";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (!S_ISREG(info.st_mode)) return "an entry of an unknown kind";
  if (info.st_uid != geteuid()) return "another user's file";
  if (needsWriting && (info.st_mode & S_IWUSR) == 0) return "a read-only file";
  return nullptr;
}

// The checks of an open before it reaches the host, and the name's
// resolution; false when one failed (and was raised).
bool ResolveForOpen(int16_t handle, std::string_view name, Resolved& where) {
  Begin(FileOperation::Open, handle, name);
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  if (files.entries[handle].fd >= 0) return Fail(kErrorAlreadyOpen);
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  where = Resolve(name);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  files.name = FullName(name);
  return true;
}

bool FailNameTaken(const char* found) {
  files.found = found;
  return Fail(kErrorNameTaken);
}

}  // namespace

// Nobody reads the access time of a scratch file, and keeping it costs the
// kernel a check (and often an inode update) on every read after a write.
// The entry is looked at without following it before anything is opened,
// so a named pipe or a device is never opened at all; the open itself
// follows no link and does not wait, and what it opened is looked at again.
namespace {

// The open of an entry of the folder dir, as both kinds of the program's
// own store files are opened; a scratch file is remembered for its deletion.
bool OpenEntryIn(int16_t handle, int dir, const Resolved& where, bool scratch) {
  const std::string entry = LastPart(where.host);
  struct stat info;
  bool makeNew = HostFstatAt(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
  if (makeNew && errno != ENOENT) return Fail(CodeForPathErrno(errno, where.host));
  if (!makeNew && IsLink(info)) {
    // Planted: the name goes, whatever it leads to stays as it is.
    if (HostUnlinkAt(dir, entry.c_str(), 0) != 0) return Fail(CodeForErrno(errno));
    makeNew = true;
  }
  if (!makeNew) {
    if (const char* found = ForeignKind(info, true)) return FailNameTaken(found);
  }
  if (makeNew) files.operation = FileOperation::Create;
  if (const int injected = InjectedErrno(files.operation); injected != 0) {
    return Fail(CodeForErrno(injected));
  }
  const int flags = kScratchOpenFlags | (makeNew ? O_CREAT | O_EXCL : 0);
  int fd = HostOpenAt(dir, entry.c_str(), flags | kNoAccessTimes, 0666);
  // O_NOATIME on a file of another owner fails with EPERM (the superuser's
  // file systems may refuse it too): the plain open then.
  if (fd < 0 && errno == EPERM) fd = HostOpenAt(dir, entry.c_str(), flags, 0666);
  if (fd < 0) return Fail(CodeForPathErrno(errno, where.host));
  struct stat opened;
  if (HostFstat(fd, &opened) != 0) {
    const int error = errno;
    HostClose(fd);
    return Fail(CodeForErrno(error));
  }
  // Changed between the look and the open: another process is at work here.
  const char* found = IsLink(opened) ? "a linked file" : ForeignKind(opened, true);
  if (found == nullptr && !makeNew &&
      (opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)) {
    found = "a file that changed while it was opened";
  }
  if (found != nullptr) {
    HostClose(fd);
    return FailNameTaken(found);
  }
  if (scratch) {
    std::erase_if(files.scratch, [&](const ScratchEntry& known) { return known.entry == entry; });
    files.scratch.push_back(ScratchEntry{entry, files.name, opened.st_dev, opened.st_ino});
  }
  files.entries[handle] = FileEntry{fd, FileMode::Binary, true, 0, files.name, false, -1, {}};
  return true;
}

}  // namespace

bool OpenScratchFile(int16_t handle, std::string_view name) {
  Resolved where;
  if (!ResolveForOpen(handle, name, where)) return false;
  const int dir = InstallationDirectory();
  if (dir < 0) return Fail(CodeForPathErrno(errno, where.host));
  return OpenEntryIn(handle, dir, where, true);
}

// The folder is opened as a path only (no reading of it), following no
// link at its last step; its descriptor goes with the file's entry and is
// closed with it.
bool OpenBesideFile(int16_t handle, std::string_view name) {
  Resolved where;
  if (!ResolveForOpen(handle, name, where)) return false;
  const size_t slash = where.host.find_last_of('/');
  const std::string folder = slash == 0 ? "/" : where.host.substr(0, slash);
  const int dir = HostOpen(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return Fail(CodeForPathErrno(errno, where.host));
  if (!OpenEntryIn(handle, dir, where, false)) {
    HostClose(dir);
    return false;
  }
  files.entries[handle].dirFd = dir;
  return true;
}

bool SyncFile(int16_t handle) {
  Begin(FileOperation::Sync, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  files.name = entry->name;
  if (const int injected = InjectedErrno(FileOperation::Sync, entry->fd); injected != 0) {
    return Fail(CodeForErrno(injected));
  }
  if (HostFsync(entry->fd) != 0) return Fail(CodeForErrno(errno));
  return true;
}

bool DeleteScratchFile(std::string_view name) {
  Begin(FileOperation::Delete, 0, name);
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  const std::string entry = LastPart(HostPath(name));
  const auto known = std::find_if(files.scratch.begin(), files.scratch.end(),
                                  [&](const ScratchEntry& e) { return e.entry == entry; });
  if (known == files.scratch.end()) return true;
  files.name = known->fullName;
  for (const FileEntry& open : files.entries) {
    struct stat info;
    if (open.fd >= 0 && HostFstat(open.fd, &info) == 0 && info.st_dev == known->device &&
        info.st_ino == known->inode) {
      return Fail(kErrorAlreadyOpen);
    }
  }
  if (const int injected = InjectedErrno(FileOperation::Delete); injected != 0) {
    return Fail(CodeForErrno(injected));
  }
  const int dir = InstallationDirectory();
  if (dir < 0) return Fail(CodeForErrno(errno));
  struct stat info;
  if (HostFstatAt(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    files.scratch.erase(known);
    return Fail(CodeForErrno(error));
  }
  // Someone else's entry has taken the name since: it stays.
  if (info.st_dev != known->device || info.st_ino != known->inode || !S_ISREG(info.st_mode)) {
    files.scratch.erase(known);
    return true;
  }
  if (HostUnlinkAt(dir, entry.c_str(), 0) != 0) return Fail(CodeForErrno(errno));
  files.scratch.erase(known);
  return true;
}

bool IsEntryOf(int16_t handle, std::string_view name) {
  const FileEntry* open = OpenEntry(handle);
  if (open == nullptr || IsBadName(name)) return false;
  const int dir = InstallationDirectory();
  struct stat entry;
  struct stat file;
  return dir >= 0 &&
         HostFstatAt(dir, LastPart(HostPath(name)).c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         HostFstat(open->fd, &file) == 0 && entry.st_dev == file.st_dev &&
         entry.st_ino == file.st_ino;
}

namespace {

bool ReplacementStep() {
  if (files.replacementWatch) files.replacementWatch(++files.replacementSteps);
  return true;
}

// The whole of what an open file holds, read straight from the host (not
// one of the counted operations: it is part of the put that needs it).
bool ReadEverything(int fd, std::vector<uint8_t>& bytes) {
  const int64_t length = HostLength(fd);
  if (length < 0) return false;
  bytes.assign(static_cast<size_t>(length), 0);
  const int64_t got = PreadAll(fd, bytes.data(), bytes.size(), 0);
  if (got < 0) return false;
  bytes.resize(static_cast<size_t>(got));
  return true;
}

// Writes the bytes as the entry's replacement and renames it into place:
// a kill at any point leaves the old file or the new one, whole. False
// with errno set when a step fails; the new file is then removed again.
bool ReplaceEntry(int dir, const std::string& entry, const std::vector<uint8_t>& bytes) {
  const std::string fresh = entry + ".new";
  if (HostUnlinkAt(dir, fresh.c_str(), 0) != 0 && errno != ENOENT) return false;
  ReplacementStep();
  const int fd =
      HostOpenAt(dir, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  for (size_t at = 0; written && at < bytes.size(); at += kRecordLength) {
    ReplacementStep();
    const size_t size = std::min<size_t>(kRecordLength, bytes.size() - at);
    written = PwriteAll(fd, bytes.data() + at, size, static_cast<int64_t>(at));
  }
  written = written && ReplacementStep() && HostFsync(fd) == 0;
  int error = errno;
  written = ReplacementStep() && HostClose(fd) == 0 && written;
  if (written) {
    written = ReplacementStep() && HostRenameAt(dir, fresh.c_str(), dir, entry.c_str()) == 0;
    error = errno;
  }
  if (!written) {
    HostUnlinkAt(dir, fresh.c_str(), 0);
    errno = error;
    return false;
  }
  // The rename is in place once the folder is on the disk too.
  ReplacementStep();
  return HostFsync(dir) == 0;
}

// Opens the entry for reading only (the file is never written in place),
// following no link; -1 when it is not there or not a regular file.
int OpenEntryForReading(int dir, const std::string& entry) {
  const int fd = HostOpenAt(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (HostFstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    HostClose(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace

namespace dos {

// A put to a file opened by OpenReplacedFile: the file with the bytes at
// the offset, written whole as its replacement.
bool ReplaceWith(FileEntry& entry, int64_t offset, std::span<const uint8_t> bytes) {
  const auto handle = static_cast<int16_t>(&entry - files.entries);
  constexpr FileOperation kWrite = FileOperation::Write;
  if (!entry.writable) {
    // The file itself refuses: say so, or the folder would take the blame.
    Begin(kWrite, handle);
    files.found = "a read-only file";
    return Fail(kErrorAccess);
  }
  if (const int injected = InjectedErrno(kWrite, entry.fd, bytes.size()); injected != 0) {
    return FailAt(kWrite, handle, CodeForErrno(injected));
  }
  std::vector<uint8_t> whole;
  if (!ReadEverything(entry.fd, whole)) return FailAt(kWrite, handle, CodeForErrno(errno));
  const size_t end = static_cast<size_t>(offset) + bytes.size();
  if (whole.size() < end) whole.resize(end, 0);
  std::copy(bytes.begin(), bytes.end(), whole.begin() + offset);
  if (!ReplaceEntry(entry.dirFd, entry.entry, whole)) {
    return FailAt(kWrite, handle, CodeForErrno(errno));
  }
  const int fd = OpenEntryForReading(entry.dirFd, entry.entry);
  if (fd < 0) return FailAt(kWrite, handle, CodeForErrno(errno));
  HostClose(entry.fd);
  entry.fd = fd;
  entry.nextOffset = static_cast<int64_t>(end);
  return true;
}

}  // namespace dos

bool OpenReplacedFile(int16_t handle, std::string_view name) {
  Resolved where;
  if (!ResolveForOpen(handle, name, where)) return false;
  const std::string entry = LastPart(where.host);
  const int dir = OpenHostFolder(ParentOf(where.host));
  if (dir < 0) return Fail(CodeForPathErrno(errno, where.host));
  const auto failWith = [dir](int16_t code) {
    HostClose(dir);
    return Fail(code);
  };
  struct stat info;
  bool absent = HostFstatAt(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
  if (absent && errno != ENOENT) return failWith(CodeForErrno(errno));
  // A link stands for no file of the program's: it is replaced, not followed.
  if (!absent && IsLink(info)) absent = true;
  bool writable = true;
  if (!absent) {
    if (const char* found = ForeignKind(info, false)) {
      files.found = found;
      return failWith(kErrorNameTaken);
    }
    writable = (info.st_mode & S_IWUSR) != 0;
  }
  if (absent) files.operation = FileOperation::Create;
  if (const int injected = InjectedErrno(files.operation); injected != 0) {
    return failWith(CodeForErrno(injected));
  }
  if (absent && !ReplaceEntry(dir, entry, {})) return failWith(CodeForErrno(errno));
  const int fd = OpenEntryForReading(dir, entry);
  if (fd < 0) return failWith(CodeForPathErrno(errno, where.host));
  files.entries[handle] =
      FileEntry{fd, FileMode::Random, writable, 0, files.name, true, dir, entry};
  return true;
}

void WatchReplacementSteps(ReplacementStepWatch watch) {
  files.replacementWatch = std::move(watch);
  files.replacementSteps = 0;
}

}  // namespace quazmir
