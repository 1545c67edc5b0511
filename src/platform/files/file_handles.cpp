// File services over POSIX descriptors with the behaviour of the system the
// program was written for: numbered handles, positions from 1, records of
// 128 bytes. This file holds the handle table and its reset, the opens and
// closes, the store's fast paths, records and sequential reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/files_state.h"
#include "platform/files/host_calls.h"
#include "platform/files/host_paths.h"
#include "platform/files/whole_folders.h"
#include "platform/host/host.h"

namespace quazmir {

FileCounters fileCounters;

namespace dos {

FileState files;

bool IsHandleNumber(int16_t handle) { return handle >= 1 && handle < kHandleCount; }

FileEntry* OpenEntry(int16_t handle) {
  if (!IsHandleNumber(handle) || files.entries[handle].fd < 0) return nullptr;
  return &files.entries[handle];
}

int64_t HostLength(int fd) {
  struct stat info;
  if (HostFstat(fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

namespace {

// Store accesses between two calls of the host's Pump, so the window keeps
// answering while the emulation runs without polling the keyboard.
constexpr int32_t kAccessesPerPump = 4096;

[[gnu::noinline, gnu::cold]] void PumpHost() {
  files.accessesSincePump = 0;
  CurrentHost().Pump();
}

// Inlined into the store's hot paths; the pump, once in kAccessesPerPump,
// stays out of their way.
inline void CountAccess() {
  ++programWork;
  if (++files.accessesSincePump >= kAccessesPerPump) [[unlikely]]
    PumpHost();
}

// pread until done or the end of the file; the count read, -1 on error.
int64_t ReadAt(int fd, uint8_t* data, size_t size, int64_t offset) {
  if (const int injected = InjectedErrno(FileOperation::Read, fd, size); injected != 0) {
    errno = injected;
    return -1;
  }
  return PreadAll(fd, data, size, offset);
}

bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t offset) {
  if (const int injected = InjectedErrno(FileOperation::Write, fd, size); injected != 0) {
    errno = injected;
    return false;
  }
  return PwriteAll(fd, data, size, offset);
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
  if (HostStat(hostPath.c_str(), &target) != 0) return false;
  for (const FileEntry& entry : files.entries) {
    struct stat info;
    if (entry.fd >= 0 && HostFstat(entry.fd, &info) == 0 && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace

}  // namespace dos

using namespace dos;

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
  if (writable && HostAccess(where.host.c_str(), F_OK) != 0)
    files.operation = FileOperation::Create;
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
        HostAccess(where.host.c_str(), F_OK) == 0) {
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
    HostClose(fd);
    return Fail(kErrorAccess);
  }
  files.entries[handle] = FileEntry{fd, mode, writable, 0, files.name, false, -1, {}};
  return true;
}

}  // namespace

bool OpenFile(int16_t handle, std::string_view name, FileMode mode) {
  return OpenWithFlags(handle, name, mode, 0);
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

bool CopyOutFile(int16_t handle, std::vector<uint8_t>& bytes, std::string& reason) {
  const FileEntry* entry = OpenEntry(handle);
  if (entry == nullptr) {
    reason = HostReason(EBADF);
    return false;
  }
  const int64_t length = HostLength(entry->fd);
  if (length < 0) {
    reason = HostReason(errno);
    return false;
  }
  bytes.assign(static_cast<size_t>(length), 0);
  const int64_t got = PreadAll(entry->fd, bytes.data(), bytes.size(), 0);
  if (got < 0) {
    reason = HostReason(errno);
    return false;
  }
  bytes.resize(static_cast<size_t>(got));
  return true;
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

void ResetFiles() {
  for (FileEntry& entry : files.entries) {
    if (entry.fd >= 0) HostClose(entry.fd);
    if (entry.dirFd >= 0) HostClose(entry.dirFd);
    entry = FileEntry{-1, FileMode::Binary, false, 0, {}, false, -1, {}};
  }
  if (files.lockFd >= 0) HostClose(files.lockFd);
  files.lockFd = -1;
  files.scratch.clear();
  WatchReplacementSteps(nullptr);
  WatchFolderSteps(nullptr);
  WatchHostCalls(nullptr);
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
