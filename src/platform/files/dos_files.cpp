// File services over POSIX descriptors with the behaviour of the system the
// program was written for: numbered handles, positions from 1, records of
// 128 bytes, names matched without regard to case, and drive letters.
#include "platform/files/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/files/host_calls.h"
#include "platform/host/ascii.h"
#include "platform/host/host.h"
#include "platform/host/host_folders.h"
#include "platform/vga/display.h"

namespace quazmir {

FileCounters fileCounters;

namespace {

// Store accesses between two calls of the host's Pump, so the window keeps
// answering while the emulation runs without polling the keyboard.
constexpr int32_t kAccessesPerPump = 4096;

struct FileEntry {
  int fd;  // -1 when the handle is free
  FileMode mode;
  bool writable;       // false for Input, and for a read-only host file
  int64_t nextOffset;  // offset of the next sequential read
  std::string name;    // the full name it was opened by, for error reports
  // A file opened by OpenReplacedFile: its folder's descriptor and its
  // entry there, through which every put replaces it whole.
  bool replaced = false;
  int dirFd = -1;
  std::string entry;
};

// A scratch file as OpenScratchFile found or made it, so that only that
// very entry is removed at the end.
struct ScratchEntry {
  std::string entry;     // its name in the installation directory
  std::string fullName;  // e.g. "C:\QUAZMIR\PRGROM.tmp"
  dev_t device;
  ino_t inode;
};

// A drive the program can name: its host folder and current directory,
// the latter as host names of the components below the folder.
struct Drive {
  std::string root;  // host folder without a trailing '/', "" for /
  std::vector<std::string> current;
};

struct FileState {
  FileEntry entries[kHandleCount];
  ErrorHandler handler;
  Drive driveC;
  Drive driveZ;
  char currentDrive;  // 'C' or 'Z'
  bool driveCMade;    // the drive C folder has been created (or found)
  int32_t accessesSincePump;
  // The installation directory: locked by LockCurrentDirectory, or opened
  // unlocked by a scratch file made before any lock; -1 when none.
  int lockFd = -1;
  std::vector<ScratchEntry> scratch;
  // The operation under way, for the failure record.
  FileOperation operation;
  int16_t handle;
  std::string name;
  std::string found;  // what stands at the name, for a failure with 58
  FileFailure lastFailure;
  // Faults armed by tests, each with the operations of its kind since it
  // was armed; the code of a disk that has died, 0 while it lives; and a
  // test's watch with the operations of each kind it has seen. The hot
  // paths look at `watched` alone.
  struct ArmedFault {
    FileFault fault;
    int32_t seen;
  };
  std::vector<ArmedFault> faults;
  int16_t deadDiskCode;
  FileOperationWatch watch;
  int32_t watchedCounts[static_cast<int>(FileOperation::Other) + 1];
  bool watched;
  int16_t injectedCode;  // the code that kInjectedErrno stands for
  LockStep lockFaultStep;
  int lockFaultErrno;  // the host error the next lock fails with, 0 for none
  ReplacementStepWatch replacementWatch;
  int32_t replacementSteps;
};
FileState files;

// ---------------------------------------------------------------------------
// Error codes from the host's errors.

// No host error has this number: it stands for the code of a failure made
// on purpose by a test, so that failure takes the road of a real one.
constexpr int kInjectedErrno = 0x10000;

int16_t CodeForErrno(int error) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ELOOP:
    case EBUSY:
      return kErrorAccess;
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF:
      return kErrorBadFileName;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    default:
      return error == kInjectedErrno ? files.injectedCode : kErrorDeviceIo;
  }
}

bool IsDirectory(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.empty() ? "/" : hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// A missing file is 53 only when its folder exists; a missing folder on the
// way is 76.
int16_t CodeForPathErrno(int error, const std::string& hostPath) {
  if (error == ENOENT && !IsDirectory(ParentOf(hostPath))) return kErrorPathNotFound;
  return CodeForErrno(error);
}

// The operation that a failure from here on belongs to. An operation on a
// handle is reported with the name the handle was opened by.
void Begin(FileOperation operation, int16_t handle, std::string_view name = {}) {
  files.operation = operation;
  files.handle = handle;
  files.name.assign(name);
  files.found.clear();
}

void Raise(int16_t code) {
  std::string name = files.name;
  if (name.empty() && files.handle >= 1 && files.handle < kHandleCount) {
    name = files.entries[files.handle].name;
  }
  files.lastFailure =
      FileFailure{code, files.operation, files.handle, std::move(name), files.found};
  if (files.handler != nullptr) files.handler(code);
}

bool Fail(int16_t code) {
  Raise(code);
  return false;
}

// For the hot paths, which name their operation only when it fails.
bool FailAt(FileOperation operation, int16_t handle, int16_t code) {
  Begin(operation, handle);
  return Fail(code);
}

// ---------------------------------------------------------------------------
// Faults armed by tests.

void UpdateWatched() {
  files.watched = !files.faults.empty() || files.deadDiskCode != 0 || files.watch != nullptr;
}

// Counts one operation of the kind for the armed faults and tells the
// watch of it; the code it is to fail with, 0 when it is to run as usual.
[[gnu::noinline]] int16_t CountWatchedOperation(FileOperation operation, int fd, size_t bytes) {
  int16_t code = files.deadDiskCode;
  for (auto armed = files.faults.begin(); armed != files.faults.end();) {
    if (armed->fault.operation == operation && ++armed->seen == armed->fault.nth) {
      if (code == 0) code = armed->fault.code;
      if (armed->fault.span == FaultSpan::UntilCleared && files.deadDiskCode == 0) {
        files.deadDiskCode = armed->fault.code;
      }
      armed = files.faults.erase(armed);
    } else {
      ++armed;
    }
  }
  if (files.watch != nullptr) {
    int16_t handle = files.handle;
    std::string_view name = files.name;
    if (fd >= 0) {
      for (int16_t h = 1; h < kHandleCount; ++h) {
        if (files.entries[h].fd == fd) {
          handle = h;
          name = files.entries[h].name;
        }
      }
    }
    const int32_t nth = ++files.watchedCounts[static_cast<int>(operation)];
    files.watch(FileOperationNote{operation, nth, handle, name, bytes, code});
  }
  UpdateWatched();
  return code;
}

// The host error an operation of the kind is to fail with, 0 when it is to
// run as usual. fd is the descriptor it works on, -1 for one by name.
int InjectedErrno(FileOperation operation, int fd = -1, size_t bytes = 0) {
  if (!files.watched) return 0;
  const int16_t code = CountWatchedOperation(operation, fd, bytes);
  if (code == 0) return 0;
  files.injectedCode = code;
  return kInjectedErrno;
}

// ---------------------------------------------------------------------------
// Drive C's folder.

std::string DefaultDriveCRoot() {
  if (const char* setting = std::getenv("QUAZMIR_DRIVE_C");
      setting != nullptr && *setting != '\0') {
    return setting;
  }
  return DataFolder() + "/drive_c";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") path.clear();
  return path;
}

// ---------------------------------------------------------------------------
// Name resolution.

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

Drive* DriveFor(char letter) {
  switch (UpperAscii(letter)) {
    case 'C':
      return &files.driveC;
    case 'Z':
      return &files.driveZ;
    default:
      return nullptr;
  }
}

const std::string& DriveRoot(Drive& drive) {
  if (&drive == &files.driveC && !files.driveCMade) {
    MakeDirectories(drive.root);
    files.driveCMade = true;
  }
  return drive.root;
}

char LetterOf(const Drive* drive) { return drive == &files.driveZ ? 'Z' : 'C'; }

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// The entry of folder that a component names: the exact name when it
// exists, else the first entry in byte order that matches ignoring case,
// else the component as given.
std::string MatchEntry(const std::string& folder, const std::string& component) {
  const std::string exact = (folder == "/" ? "" : folder) + "/" + component;
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) return component;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return component;
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (SameIgnoringCase(name, component) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  closedir(listing);
  return found ? best : component;
}

// Where a name leads: the drive and the host names of its components below
// the drive's folder. drive is null for a letter that names no drive.
struct Resolved {
  Drive* drive = nullptr;
  std::vector<std::string> parts;
  bool unixAbsolute = false;  // the name began with '/'
  std::string host;           // the host path, "" when the drive is missing
};

Resolved Resolve(std::string_view name) {
  Resolved result;
  if (!name.empty() && name[0] == '/') {
    result.drive = &files.driveZ;
    result.unixAbsolute = true;
  } else if (name.size() >= 2 && name[1] == ':') {
    result.drive = DriveFor(name[0]);
    name.remove_prefix(2);
  } else {
    result.drive = DriveFor(files.currentDrive);
  }
  if (result.drive == nullptr) return result;
  const bool fromRoot = !name.empty() && IsSeparator(name[0]);
  if (!fromRoot) result.parts = result.drive->current;
  // The components as named, with "." and ".." applied.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (!result.parts.empty()) result.parts.pop_back();
    } else if (!component.empty() && component != ".") {
      result.parts.emplace_back(component);
    }
    start = end + 1;
  }
  // The host names, matched one folder after the other; once a folder is
  // missing the rest keeps its names as given.
  std::string folder = DriveRoot(*result.drive);
  if (folder.empty()) folder = "/";
  for (std::string& part : result.parts) {
    if (!IsDirectory(folder)) break;
    part = MatchEntry(folder, part);
    folder = (folder == "/" ? "" : folder) + "/" + part;
  }
  result.host = JoinHost(result.drive->root, result.parts);
  return result;
}

bool IsBadName(std::string_view name) {
  if (name.empty()) return true;
  return name.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos;
}

// ---------------------------------------------------------------------------
// Handles.

bool IsHandleNumber(int16_t handle) { return handle >= 1 && handle < kHandleCount; }

FileEntry* OpenEntry(int16_t handle) {
  if (!IsHandleNumber(handle) || files.entries[handle].fd < 0) return nullptr;
  return &files.entries[handle];
}

void CountAccess() {
  if (++files.accessesSincePump >= kAccessesPerPump) {
    files.accessesSincePump = 0;
    CurrentHost().Pump();
  }
}

// pread until done or the end of the file; the count read, -1 on error.
int64_t ReadAt(int fd, uint8_t* data, size_t size, int64_t offset) {
  if (const int injected = InjectedErrno(FileOperation::Read, fd, size); injected != 0) {
    errno = injected;
    return -1;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t got = HostPread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t offset) {
  if (const int injected = InjectedErrno(FileOperation::Write, fd, size); injected != 0) {
    errno = injected;
    return false;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t put = HostPwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

int64_t HostLength(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

// A checked read at offset: the whole span or nothing (62 past the end).
bool ReadWhole(FileEntry& entry, int64_t offset, std::span<uint8_t> bytes) {
  const int64_t length = HostLength(entry.fd);
  if (length < 0) return Fail(CodeForErrno(errno));
  if (offset + static_cast<int64_t>(bytes.size()) > length) return Fail(kErrorPastEnd);
  const int64_t got = ReadAt(entry.fd, bytes.data(), bytes.size(), offset);
  if (got < 0) return Fail(CodeForErrno(errno));
  if (got != static_cast<int64_t>(bytes.size())) return Fail(kErrorDeviceIo);
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool WriteChecked(FileEntry& entry, int64_t offset, std::span<const uint8_t> bytes) {
  const auto handle = static_cast<int16_t>(&entry - files.entries);
  constexpr FileOperation kWrite = FileOperation::Write;
  if (!entry.writable) {
    return FailAt(kWrite, handle, entry.mode == FileMode::Input ? kErrorBadFileMode : kErrorAccess);
  }
  if (!WriteAt(entry.fd, bytes.data(), bytes.size(), offset)) {
    return FailAt(kWrite, handle, CodeForErrno(errno));
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool IsOpenAnywhere(const std::string& hostPath) {
  struct stat target;
  if (stat(hostPath.c_str(), &target) != 0) return false;
  for (const FileEntry& entry : files.entries) {
    struct stat info;
    if (entry.fd >= 0 && fstat(entry.fd, &info) == 0 && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

void InstallErrorHandler(ErrorHandler handler) { files.handler = handler; }

void RaiseError(int16_t code) {
  Begin(FileOperation::Other, 0, "");
  Raise(code);
}

const FileFailure& LastFileFailure() { return files.lastFailure; }

void ArmFileFault(const FileFault& fault) {
  files.faults.push_back({fault, 0});
  UpdateWatched();
}

void ClearFileFaults() {
  ClearHostErrors();
  files.faults.clear();
  files.deadDiskCode = 0;
  files.lockFaultErrno = 0;
  UpdateWatched();
}

void WatchFileOperations(FileOperationWatch watch) {
  files.watch = std::move(watch);
  for (int32_t& count : files.watchedCounts) count = 0;
  UpdateWatched();
}

namespace {

bool OpenWithFlags(int16_t handle, std::string_view name, FileMode mode, int extraFlags) {
  Begin(FileOperation::Open, handle, name);
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  if (files.entries[handle].fd >= 0) return Fail(kErrorAlreadyOpen);
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  const Resolved where = Resolve(name);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  files.name = FullName(name);
  bool writable = mode != FileMode::Input;
  if (writable && access(where.host.c_str(), F_OK) != 0) files.operation = FileOperation::Create;
  // An injected failure stands for a host that refuses every open of it.
  const int injected = InjectedErrno(files.operation);
  const auto hostOpen = [&where, injected](int flags) {
    if (injected != 0) {
      errno = injected;
      return -1;
    }
    return HostOpen(where.host.c_str(), flags, 0666);
  };
  int fd = -1;
  if (writable) {
    constexpr int kReadWrite = O_RDWR | O_CREAT | O_CLOEXEC;
    fd = hostOpen(kReadWrite | extraFlags);
    // A kernel that refuses the extra flags (O_NOATIME on a file of
    // another owner fails with EPERM) gets the plain open.
    if (fd < 0 && extraFlags != 0 && errno == EPERM) fd = hostOpen(kReadWrite);
    // A file the user may read but not write (a cartridge on a read-only
    // medium) still opens; writing to it then fails with 75. The first
    // error is the one reported: the checks after it overwrite errno.
    const int firstError = errno;
    if (fd < 0 && (firstError == EACCES || firstError == EROFS) &&
        access(where.host.c_str(), F_OK) == 0) {
      fd = hostOpen(O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      writable = false;
    }
    errno = firstError;
  } else {
    // Not blocking, so a named pipe opens at once (and reads as empty)
    // instead of waiting for a writer that never comes.
    fd = hostOpen(O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return Fail(CodeForPathErrno(errno, where.host));
  if (IsDirectory(where.host)) {
    close(fd);
    return Fail(kErrorAccess);
  }
  files.entries[handle] = FileEntry{fd, mode, writable, 0, files.name, false, -1, {}};
  return true;
}

}  // namespace

bool OpenFile(int16_t handle, std::string_view name, FileMode mode) {
  return OpenWithFlags(handle, name, mode, 0);
}

namespace {

std::string LastPart(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The installation directory's descriptor: the locked one, else the current
// directory opened now and kept (only a test makes scratch files unlocked).
int InstallationDirectory() {
  if (files.lockFd >= 0) return files.lockFd;
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(DriveRoot(*DriveFor(files.currentDrive)), drive.current);
  files.lockFd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return files.lockFd;
}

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
bool OpenScratchFile(int16_t handle, std::string_view name) {
  Resolved where;
  if (!ResolveForOpen(handle, name, where)) return false;
  const int dir = InstallationDirectory();
  if (dir < 0) return Fail(CodeForPathErrno(errno, where.host));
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
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (makeNew ? O_CREAT | O_EXCL : 0);
  int fd = HostOpenAt(dir, entry.c_str(), flags | O_NOATIME, 0666);
  // O_NOATIME on a file of another owner fails with EPERM (the superuser's
  // file systems may refuse it too): the plain open then.
  if (fd < 0 && errno == EPERM) fd = HostOpenAt(dir, entry.c_str(), flags, 0666);
  if (fd < 0) return Fail(CodeForPathErrno(errno, where.host));
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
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
  std::erase_if(files.scratch, [&](const ScratchEntry& known) { return known.entry == entry; });
  files.scratch.push_back(ScratchEntry{entry, files.name, opened.st_dev, opened.st_ino});
  files.entries[handle] = FileEntry{fd, FileMode::Binary, true, 0, files.name, false, -1, {}};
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
    if (open.fd >= 0 && fstat(open.fd, &info) == 0 && info.st_dev == known->device &&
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
         fstat(open->fd, &file) == 0 && entry.st_dev == file.st_dev && entry.st_ino == file.st_ino;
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
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        HostPread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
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
    size_t done = 0;
    while (written && done < size) {
      const ssize_t put =
          HostPwrite(fd, bytes.data() + at + done, size - done, static_cast<off_t>(at + done));
      if (put < 0 && errno == EINTR) continue;
      written = put > 0;
      if (written) done += static_cast<size_t>(put);
    }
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
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    HostClose(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// A put to a file opened by OpenReplacedFile: the file with the bytes at
// the offset, written whole as its replacement.
bool ReplaceWith(FileEntry& entry, int64_t offset, std::span<const uint8_t> bytes) {
  const auto handle = static_cast<int16_t>(&entry - files.entries);
  constexpr FileOperation kWrite = FileOperation::Write;
  if (!entry.writable) return FailAt(kWrite, handle, kErrorAccess);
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

}  // namespace

bool OpenReplacedFile(int16_t handle, std::string_view name) {
  Resolved where;
  if (!ResolveForOpen(handle, name, where)) return false;
  const std::string entry = LastPart(where.host);
  const int dir = HostOpen(ParentOf(where.host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

int16_t FreeHandle() {
  for (int16_t handle = 1; handle < kHandleCount; ++handle) {
    if (files.entries[handle].fd < 0) return handle;
  }
  return 0;
}

bool IsOpen(int16_t handle) { return OpenEntry(handle) != nullptr; }

bool CloseFile(int16_t handle) {
  Begin(FileOperation::Close, handle);
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  FileEntry& entry = files.entries[handle];
  // Closing a handle that is not open is allowed and does nothing.
  if (entry.fd < 0) return true;
  const int injected = InjectedErrno(FileOperation::Close, entry.fd);
  // The descriptor is gone even when the host reports a failure.
  const bool closed = HostClose(entry.fd) == 0 && injected == 0;
  const int error = injected != 0 ? injected : errno;
  files.name = entry.name;
  if (entry.dirFd >= 0) HostClose(entry.dirFd);
  entry = FileEntry{-1, FileMode::Binary, false, 0, {}, false, -1, {}};
  return closed || Fail(CodeForErrno(error));
}

int32_t FileLength(int16_t handle) {
  Begin(FileOperation::Other, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) {
    Raise(kErrorBadFileName);
    return 0;
  }
  const int64_t length = HostLength(entry->fd);
  if (length < 0) {
    Raise(CodeForErrno(errno));
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

bool GetBytes(int16_t handle, int32_t position, std::span<uint8_t> bytes) {
  Begin(FileOperation::Read, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (position <= 0) return Fail(kErrorBadPosition);
  return ReadWhole(*entry, position - 1, bytes);
}

namespace {

// The checked forms of the store's accesses: every check before the host
// call, armed faults counted, the reason of a failure found and reported.
bool CheckedStoreRead(int16_t handle, int32_t position, std::span<uint8_t> bytes) {
  constexpr FileOperation kRead = FileOperation::Read;
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return FailAt(kRead, handle, kErrorBadFileName);
  if (position <= 0) return FailAt(kRead, handle, kErrorBadPosition);
  const int64_t offset = position - 1;
  const int64_t got = ReadAt(entry->fd, bytes.data(), bytes.size(), offset);
  if (got < 0) return FailAt(kRead, handle, CodeForErrno(errno));
  std::memset(bytes.data() + got, 0, bytes.size() - static_cast<size_t>(got));
  entry->nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool CheckedStoreWrite(int16_t handle, int32_t position, std::span<const uint8_t> bytes) {
  constexpr FileOperation kWrite = FileOperation::Write;
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return FailAt(kWrite, handle, kErrorBadFileName);
  if (position <= 0) return FailAt(kWrite, handle, kErrorBadPosition);
  return WriteChecked(*entry, position - 1, bytes);
}

}  // namespace

// The memory store's hot path: one pread straight to the host, checked
// after the call. A handle that is not open has no descriptor, a position
// of 0 or below gives a negative offset, so either makes the call fail;
// a failed or short call (also at the end of the file) is done again by
// the checked form, which finds the reason or reads the rest as zeros.
bool GetBytesOrZero(int16_t handle, int32_t position, std::span<uint8_t> bytes) {
  ++fileCounters.reads;
  CountAccess();
  if (!IsHandleNumber(handle) || files.watched || hostErrorsArmed) [[unlikely]] {
    return CheckedStoreRead(handle, position, bytes);
  }
  FileEntry& entry = files.entries[handle];
  const int64_t offset = int64_t{position} - 1;
  const ssize_t got = pread(entry.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  if (got != static_cast<ssize_t>(bytes.size())) [[unlikely]] {
    return CheckedStoreRead(handle, position, bytes);
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

// Also the memory store's hot path: one pwrite, checked after the call (a
// handle opened for reading only refuses it). Writing the bytes again
// after a short or failed call leaves the same contents.
bool PutBytes(int16_t handle, int32_t position, std::span<const uint8_t> bytes) {
  ++fileCounters.writes;
  CountAccess();
  if (!IsHandleNumber(handle) || files.watched || hostErrorsArmed) [[unlikely]] {
    return CheckedStoreWrite(handle, position, bytes);
  }
  FileEntry& entry = files.entries[handle];
  const int64_t offset = int64_t{position} - 1;
  const ssize_t put = pwrite(entry.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  if (put != static_cast<ssize_t>(bytes.size())) [[unlikely]] {
    return CheckedStoreWrite(handle, position, bytes);
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool SeekFile(int16_t handle, int32_t position) {
  Begin(FileOperation::Other, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (position <= 0) return Fail(kErrorBadPosition);
  entry->nextOffset = position - 1;
  return true;
}

bool ReadNext(int16_t handle, std::span<uint8_t> bytes) {
  Begin(FileOperation::Read, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  return ReadWhole(*entry, entry->nextOffset, bytes);
}

int32_t LastReadPosition(int16_t handle) {
  Begin(FileOperation::Other, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) {
    Raise(kErrorBadFileName);
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(entry->nextOffset, INT32_MAX));
}

bool PutRecordTexts(int16_t handle, int32_t firstRecord, std::span<const std::string_view> texts) {
  Begin(FileOperation::Write, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (entry->mode != FileMode::Random) return Fail(kErrorBadFileMode);
  if (firstRecord <= 0) return Fail(kErrorBadPosition);
  std::vector<uint8_t> buffer(texts.size() * kRecordLength, 0);
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string_view text = texts[k];
    if (text.size() > static_cast<size_t>(kMaxRecordText)) return Fail(kErrorTextTooLong);
    uint8_t* record = buffer.data() + k * kRecordLength;
    record[0] = static_cast<uint8_t>(text.size() & 0xFF);
    record[1] = static_cast<uint8_t>(text.size() >> 8);
    std::memcpy(record + 2, text.data(), text.size());
  }
  const int64_t offset = static_cast<int64_t>(firstRecord - 1) * kRecordLength;
  if (entry->replaced) return ReplaceWith(*entry, offset, buffer);
  return WriteChecked(*entry, offset, buffer);
}

bool PutRecordText(int16_t handle, int32_t record, std::string_view text) {
  return PutRecordTexts(handle, record, std::span<const std::string_view>(&text, 1));
}

bool GetRecordText(int16_t handle, int32_t record, std::string& text) {
  Begin(FileOperation::Read, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (entry->mode != FileMode::Random) return Fail(kErrorBadFileMode);
  if (record <= 0) return Fail(kErrorBadPosition);
  // A record past the end reads as zeros, so as an empty text.
  uint8_t buffer[kRecordLength] = {};
  const int64_t offset = static_cast<int64_t>(record - 1) * kRecordLength;
  if (ReadAt(entry->fd, buffer, sizeof buffer, offset) < 0) return Fail(CodeForErrno(errno));
  const int length = buffer[0] | (buffer[1] << 8);
  text.assign(reinterpret_cast<const char*>(buffer + 2), length <= kMaxRecordText ? length : 0);
  entry->nextOffset = offset + kRecordLength;
  return true;
}

bool DeleteFile(std::string_view name) {
  Begin(FileOperation::Delete, 0, name);
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  const Resolved where = Resolve(name);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  files.name = FullName(name);
  if (IsDirectory(where.host)) return Fail(kErrorAccess);
  if (IsOpenAnywhere(where.host)) return Fail(kErrorAlreadyOpen);
  if (const int injected = InjectedErrno(FileOperation::Delete); injected != 0) {
    return Fail(CodeForPathErrno(injected, where.host));
  }
  if (HostUnlink(where.host.c_str()) != 0) return Fail(CodeForPathErrno(errno, where.host));
  return true;
}

namespace {

// A directory that cannot be entered is 75, one that is not there 76.
int16_t CodeForDirectoryErrno(int error) {
  if (error == EACCES || error == EPERM) return kErrorAccess;
  if (error == ENOENT || error == ENOTDIR) return kErrorPathNotFound;
  return CodeForErrno(error);
}

}  // namespace

bool ChangeDirectory(std::string_view path) {
  Begin(FileOperation::ChangeDirectory, 0, path);
  if (path.empty() || path.find('\0') != std::string_view::npos) return Fail(kErrorPathNotFound);
  const Resolved where = Resolve(path);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  files.name = FullName(path);
  if (const int injected = InjectedErrno(FileOperation::ChangeDirectory); injected != 0) {
    return Fail(CodeForDirectoryErrno(injected));
  }
  struct stat info;
  if (HostStat(where.host.c_str(), &info) != 0) return Fail(CodeForDirectoryErrno(errno));
  if (!S_ISDIR(info.st_mode)) return Fail(kErrorPathNotFound);
  if (HostAccess(where.host.c_str(), X_OK) != 0) return Fail(kErrorAccess);
  where.drive->current = where.parts;
  // A Unix path names no drive letter and the drive switch before it does
  // nothing, so it makes its own drive (Z:, the host's root) current.
  if (where.unixAbsolute) files.currentDrive = 'Z';
  return true;
}

bool CheckCanCreateFiles() {
  Begin(FileOperation::Create, 0, CurrentDirectory());
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(drive.root, drive.current);
  if (const int injected = InjectedErrno(FileOperation::Create); injected != 0) {
    return Fail(CodeForErrno(injected));
  }
  // Also refused for the superuser on a read-only medium.
  if (HostAccess(host.c_str(), W_OK | X_OK) != 0) return Fail(CodeForErrno(errno));
  return true;
}

void ArmLockFailure(LockStep step, int hostError) {
  files.lockFaultStep = step;
  files.lockFaultErrno = hostError;
}

namespace {

std::string LockReason(int error) {
  switch (error) {
    case ENOLCK:
      return "the system has no locks left";
    case EOPNOTSUPP:
    case ENOSYS:
      return "the file system does not support locks";
    case ENOENT:
    case ENOTDIR:
      return "the directory does not exist";
    case EACCES:
    case EPERM:
      return "access denied";
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    default:
      return std::strerror(error);
  }
}

// The armed lock failure when it is for this step, else the host's answer.
int LockStepResult(LockStep step, int hostResult) {
  if (files.lockFaultErrno == 0 || files.lockFaultStep != step) return hostResult;
  errno = files.lockFaultErrno;
  files.lockFaultErrno = 0;
  if (hostResult >= 0 && step == LockStep::OpenDirectory) HostClose(hostResult);
  return -1;
}

}  // namespace

DirectoryLock LockCurrentDirectory() {
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(drive.root, drive.current);
  if (files.lockFd >= 0) HostClose(files.lockFd);
  files.lockFd = LockStepResult(LockStep::OpenDirectory,
                                HostOpen(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files.lockFd < 0) return {LockOutcome::Failed, LockReason(errno)};
  if (LockStepResult(LockStep::Lock, HostFlock(files.lockFd, LOCK_EX | LOCK_NB)) == 0) {
    return {LockOutcome::Locked, {}};
  }
  const int error = errno;
  HostClose(files.lockFd);
  files.lockFd = -1;
  if (error == EWOULDBLOCK) return {LockOutcome::HeldByAnother, {}};
  return {LockOutcome::Failed, LockReason(error)};
}

void ChangeDrive(char letter) {
  if (letter == '/') return;
  if (DriveFor(letter) == nullptr) {
    PrintText(kInvalidDriveMessage);
    return;
  }
  files.currentDrive = UpperAscii(letter);
}

std::string HostPath(std::string_view name) { return Resolve(name).host; }

std::string FullName(std::string_view name) {
  const Resolved where = Resolve(name);
  if (where.drive == nullptr) return std::string(name);
  std::string path = std::string(1, LetterOf(where.drive)) + ":";
  if (where.parts.empty()) return path + "\\";
  for (const std::string& part : where.parts) path += "\\" + part;
  return path;
}

std::string CurrentDirectory() {
  const Drive& drive = *DriveFor(files.currentDrive);
  std::string path = std::string(1, files.currentDrive) + ":";
  if (drive.current.empty()) return path + "\\";
  for (const std::string& part : drive.current) path += "\\" + part;
  return path;
}

void SetDriveCRoot(const std::string& hostFolder) {
  files.driveC.root = WithoutTrailingSlashes(hostFolder);
  files.driveC.current.clear();
  files.driveCMade = false;
}

std::string DriveCRoot() { return files.driveC.root.empty() ? "/" : files.driveC.root; }

void ResetFiles() {
  for (FileEntry& entry : files.entries) {
    if (entry.fd >= 0) close(entry.fd);
    if (entry.dirFd >= 0) close(entry.dirFd);
    entry = FileEntry{-1, FileMode::Binary, false, 0, {}, false, -1, {}};
  }
  if (files.lockFd >= 0) close(files.lockFd);
  files.lockFd = -1;
  files.scratch.clear();
  WatchReplacementSteps(nullptr);
  ClearFileFaults();
  WatchFileOperations(nullptr);
  files.lastFailure = FileFailure{0, FileOperation::Other, 0, {}, {}};
  files.handler = nullptr;
  files.driveZ = Drive{"", {}};
  files.currentDrive = 'C';
  files.accessesSincePump = 0;
  fileCounters = FileCounters{0, 0};
  SetDriveCRoot(DefaultDriveCRoot());
}

namespace {
// The handle table starts with every handle free, before any reset runs.
struct FileStateStart {
  FileStateStart() { ResetFiles(); }
} fileStateStart;
}  // namespace

}  // namespace quazmir
