// File services over POSIX descriptors with the behaviour of the system the
// program was written for: numbered handles, positions from 1, records of
// 128 bytes, names matched without regard to case, and drive letters.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/host.h"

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
};
FileState files;

// ---------------------------------------------------------------------------
// Error codes from the host's errors.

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
      return kErrorDeviceIo;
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

bool Fail(int16_t code) {
  RaiseError(code);
  return false;
}

// ---------------------------------------------------------------------------
// Drive C's folder.

std::string DefaultDriveCRoot() {
  if (const char* setting = std::getenv("QUAZMIR_DRIVE_C");
      setting != nullptr && *setting != '\0') {
    return setting;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    if (const passwd* user = getpwuid(getuid()); user != nullptr) home = user->pw_dir;
  }
  return std::string(home != nullptr ? home : "/tmp") + "/.local/share/quazmir/drive_c";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") path.clear();
  return path;
}

void MakeDirectories(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0777);
  }
}

// ---------------------------------------------------------------------------
// Name resolution.

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
  if (ReadAt(entry.fd, bytes.data(), bytes.size(), offset) != static_cast<int64_t>(bytes.size())) {
    return Fail(kErrorDeviceIo);
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool WriteChecked(FileEntry& entry, int64_t offset, std::span<const uint8_t> bytes) {
  if (!entry.writable)
    return Fail(entry.mode == FileMode::Input ? kErrorBadFileMode : kErrorAccess);
  if (!WriteAt(entry.fd, bytes.data(), bytes.size(), offset)) return Fail(CodeForErrno(errno));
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
  if (files.handler != nullptr) files.handler(code);
}

namespace {

// Opens read-write with extra flags; a kernel that refuses them (O_NOATIME
// on a file of another owner fails with EPERM) gets the plain open.
int OpenReadWrite(const std::string& hostPath, int extraFlags) {
  constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC;
  if (extraFlags != 0) {
    const int fd = open(hostPath.c_str(), kFlags | extraFlags, 0666);
    if (fd >= 0 || errno != EPERM) return fd;
  }
  return open(hostPath.c_str(), kFlags, 0666);
}

bool OpenWithFlags(int16_t handle, std::string_view name, FileMode mode, int extraFlags) {
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  if (files.entries[handle].fd >= 0) return Fail(kErrorAlreadyOpen);
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  const Resolved where = Resolve(name);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  int fd = -1;
  bool writable = mode != FileMode::Input;
  if (writable) {
    fd = OpenReadWrite(where.host, extraFlags);
    // A file the user may read but not write (a cartridge on a read-only
    // medium) still opens; writing to it then fails with 75.
    if (fd < 0 && (errno == EACCES || errno == EROFS) && access(where.host.c_str(), F_OK) == 0) {
      fd = open(where.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      writable = false;
    }
  } else {
    // Not blocking, so a named pipe opens at once (and reads as empty)
    // instead of waiting for a writer that never comes.
    fd = open(where.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return Fail(CodeForPathErrno(errno, where.host));
  if (IsDirectory(where.host)) {
    close(fd);
    return Fail(kErrorAccess);
  }
  files.entries[handle] = FileEntry{fd, mode, writable, 0};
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
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  FileEntry& entry = files.entries[handle];
  // Closing a handle that is not open is allowed and does nothing.
  if (entry.fd >= 0) close(entry.fd);
  entry = FileEntry{-1, FileMode::Binary, false, 0};
  return true;
}

int32_t FileLength(int16_t handle) {
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) {
    RaiseError(kErrorBadFileName);
    return 0;
  }
  const int64_t length = HostLength(entry->fd);
  if (length < 0) {
    RaiseError(CodeForErrno(errno));
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

bool GetBytes(int16_t handle, int32_t position, std::span<uint8_t> bytes) {
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (position <= 0) return Fail(kErrorBadPosition);
  return ReadWhole(*entry, position - 1, bytes);
}

namespace {

// The memory store's accesses go straight to the host and sort out the
// rare failures afterwards: a handle that is not open has no descriptor
// and a position of 0 or below gives a negative offset, so either makes
// the call itself fail, and a handle opened for reading only refuses the
// write. Only then is the reason looked for, in the order the other
// services check theirs.
int16_t RefusalCode(const FileEntry& entry, int32_t position) {
  if (entry.fd < 0) return kErrorBadFileName;
  if (position <= 0) return kErrorBadPosition;
  return 0;
}

// A read that fell short of the whole span: retried when interrupted,
// continued when the host returned part of it, zeros past the end.
bool FinishStoreRead(FileEntry& entry, int32_t position, std::span<uint8_t> bytes, ssize_t got) {
  if (got < 0 && errno != EINTR) {
    const int16_t refused = RefusalCode(entry, position);
    return Fail(refused != 0 ? refused : CodeForErrno(errno));
  }
  const size_t done = got < 0 ? 0 : static_cast<size_t>(got);
  const int64_t offset = int64_t{position} - 1;
  const int64_t rest = ReadAt(entry.fd, bytes.data() + done, bytes.size() - done,
                              offset + static_cast<int64_t>(done));
  if (rest < 0) return Fail(CodeForErrno(errno));
  const size_t read = done + static_cast<size_t>(rest);
  std::memset(bytes.data() + read, 0, bytes.size() - read);
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool FinishStoreWrite(FileEntry& entry, int32_t position, std::span<const uint8_t> bytes,
                      ssize_t put) {
  if (put < 0 && errno != EINTR) {
    const int16_t refused = RefusalCode(entry, position);
    if (refused != 0) return Fail(refused);
    if (!entry.writable) {
      return Fail(entry.mode == FileMode::Input ? kErrorBadFileMode : kErrorAccess);
    }
    return Fail(CodeForErrno(errno));
  }
  const size_t done = put < 0 ? 0 : static_cast<size_t>(put);
  const int64_t offset = int64_t{position} - 1;
  if (!WriteAt(entry.fd, bytes.data() + done, bytes.size() - done,
               offset + static_cast<int64_t>(done))) {
    return Fail(CodeForErrno(errno));
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

}  // namespace

// The memory store's hot path: one pread, checked after the call.
bool GetBytesOrZero(int16_t handle, int32_t position, std::span<uint8_t> bytes) {
  ++fileCounters.reads;
  CountAccess();
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  FileEntry& entry = files.entries[handle];
  const int64_t offset = int64_t{position} - 1;
  const ssize_t got = pread(entry.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  if (got != static_cast<ssize_t>(bytes.size())) [[unlikely]] {
    return FinishStoreRead(entry, position, bytes, got);
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

// Also the memory store's hot path: one pwrite.
bool PutBytes(int16_t handle, int32_t position, std::span<const uint8_t> bytes) {
  ++fileCounters.writes;
  CountAccess();
  if (!IsHandleNumber(handle)) return Fail(kErrorBadFileName);
  FileEntry& entry = files.entries[handle];
  const int64_t offset = int64_t{position} - 1;
  const ssize_t put = pwrite(entry.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  if (put != static_cast<ssize_t>(bytes.size())) [[unlikely]] {
    return FinishStoreWrite(entry, position, bytes, put);
  }
  entry.nextOffset = offset + static_cast<int64_t>(bytes.size());
  return true;
}

bool SeekFile(int16_t handle, int32_t position) {
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  if (position <= 0) return Fail(kErrorBadPosition);
  entry->nextOffset = position - 1;
  return true;
}

bool ReadNext(int16_t handle, std::span<uint8_t> bytes) {
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) return Fail(kErrorBadFileName);
  return ReadWhole(*entry, entry->nextOffset, bytes);
}

int32_t LastReadPosition(int16_t handle) {
  FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) {
    RaiseError(kErrorBadFileName);
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(entry->nextOffset, INT32_MAX));
}

bool PutRecordText(int16_t handle, int32_t record, std::string_view text) {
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
  if (IsBadName(name)) return Fail(kErrorBadFileName);
  const Resolved where = Resolve(name);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  if (IsDirectory(where.host)) return Fail(kErrorAccess);
  if (IsOpenAnywhere(where.host)) return Fail(kErrorAlreadyOpen);
  if (unlink(where.host.c_str()) != 0) return Fail(CodeForPathErrno(errno, where.host));
  return true;
}

bool ChangeDirectory(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Fail(kErrorPathNotFound);
  const Resolved where = Resolve(path);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  struct stat info;
  if (stat(where.host.c_str(), &info) != 0) {
    return Fail(errno == EACCES ? kErrorAccess : kErrorPathNotFound);
  }
  if (!S_ISDIR(info.st_mode)) return Fail(kErrorPathNotFound);
  if (access(where.host.c_str(), X_OK) != 0) return Fail(kErrorAccess);
  where.drive->current = where.parts;
  // A Unix path names no drive letter and the drive switch before it does
  // nothing, so it makes its own drive (Z:, the host's root) current.
  if (where.unixAbsolute) files.currentDrive = 'Z';
  return true;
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
    entry = FileEntry{-1, FileMode::Binary, false, 0};
  }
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
