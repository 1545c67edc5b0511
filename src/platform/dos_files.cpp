// File services over POSIX descriptors with the behaviour of the system the
// program was written for: numbered handles, positions from 1, records of
// 128 bytes, names matched without regard to case, and drive letters.
#include "platform/dos_files.h"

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

#include "platform/ascii.h"
#include "platform/display.h"
#include "platform/file_faults.h"
#include "platform/host.h"
#include "platform/host_folders.h"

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
  int lockFd = -1;  // the locked installation directory, -1 when none
  // The operation under way, for the failure record.
  FileOperation operation;
  int16_t handle;
  std::string name;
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
}

void Raise(int16_t code) {
  std::string name = files.name;
  if (name.empty() && files.handle >= 1 && files.handle < kHandleCount) {
    name = files.entries[files.handle].name;
  }
  files.lastFailure = FileFailure{code, files.operation, files.handle, std::move(name)};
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
    const ssize_t got = pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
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
    const ssize_t put = pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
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
  files.faults.clear();
  files.deadDiskCode = 0;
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
    return open(where.host.c_str(), flags, 0666);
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
  files.entries[handle] = FileEntry{fd, mode, writable, 0, files.name};
  return true;
}

}  // namespace

bool OpenFile(int16_t handle, std::string_view name, FileMode mode) {
  return OpenWithFlags(handle, name, mode, 0);
}

// Nobody reads the access time of a scratch file, and keeping it costs the
// kernel a check (and often an inode update) on every read after a write.
bool OpenScratchFile(int16_t handle, std::string_view name) {
  return OpenWithFlags(handle, name, FileMode::Binary, O_NOATIME);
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
  const bool closed = close(entry.fd) == 0 && injected == 0;
  const int error = injected != 0 ? injected : errno;
  files.name = entry.name;
  entry = FileEntry{-1, FileMode::Binary, false, 0, {}};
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
  if (!IsHandleNumber(handle) || files.watched) [[unlikely]] {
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
  if (!IsHandleNumber(handle) || files.watched) [[unlikely]] {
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

bool PutRecordText(int16_t handle, int32_t record, std::string_view text) {
  Begin(FileOperation::Write, handle);
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (entry->mode != FileMode::Random) return Fail(kErrorBadFileMode);
  if (record <= 0) return Fail(kErrorBadPosition);
  if (text.size() > static_cast<size_t>(kMaxRecordText)) return Fail(kErrorTextTooLong);
  uint8_t buffer[kRecordLength] = {};
  buffer[0] = static_cast<uint8_t>(text.size() & 0xFF);
  buffer[1] = static_cast<uint8_t>(text.size() >> 8);
  std::memcpy(buffer + 2, text.data(), text.size());
  return WriteChecked(*entry, static_cast<int64_t>(record - 1) * kRecordLength, buffer);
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
  if (unlink(where.host.c_str()) != 0) return Fail(CodeForPathErrno(errno, where.host));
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
  if (stat(where.host.c_str(), &info) != 0) return Fail(CodeForDirectoryErrno(errno));
  if (!S_ISDIR(info.st_mode)) return Fail(kErrorPathNotFound);
  if (access(where.host.c_str(), X_OK) != 0) return Fail(kErrorAccess);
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
  if (access(host.c_str(), W_OK | X_OK) != 0) return Fail(CodeForErrno(errno));
  return true;
}

bool CheckRegularFile(int16_t handle) {
  Begin(FileOperation::Other, handle);
  const FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  struct stat info;
  if (fstat(entry->fd, &info) != 0) return Fail(CodeForErrno(errno));
  return S_ISREG(info.st_mode) || Fail(kErrorBadFileMode);
}

bool LockCurrentDirectory() {
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(drive.root, drive.current);
  if (files.lockFd >= 0) close(files.lockFd);
  files.lockFd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (files.lockFd < 0) return true;
  if (flock(files.lockFd, LOCK_EX | LOCK_NB) == 0) return true;
  const bool held = errno == EWOULDBLOCK;
  close(files.lockFd);
  files.lockFd = -1;
  return !held;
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
    entry = FileEntry{-1, FileMode::Binary, false, 0, {}};
  }
  if (files.lockFd >= 0) close(files.lockFd);
  files.lockFd = -1;
  ClearFileFaults();
  WatchFileOperations(nullptr);
  files.lastFailure = FileFailure{0, FileOperation::Other, 0, {}};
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
