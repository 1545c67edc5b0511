// The wrapped system calls, and the host errors that tests arm on them.
#include "platform/files/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_faults.h"

namespace quazmir {

// Puts a gate in front of each host call: the wrapper asks InjectedError with its kind of call and
// its descriptor or names, and either returns -1 with the armed errno or goes on to the kernel.
// ArmHostError fills the shared list that the gate reads, and this flag lets the gate and the
// descriptor bookkeeping skip the list while nothing is armed. Errors can be tied to a file by
// name, so the open wrappers note which descriptors came from a matching name and HostClose
// forgets them. An error tied to a file must therefore be armed before that file is opened if it
// is to hit calls on its descriptor.
bool hostErrorsArmed = false;

namespace {

struct ArmedHostError {
  HostError error;
  int32_t seen;
  bool firing;           // an UntilCleared error past its Nth call
  bool spent;            // a Once error that has fired
  std::vector<int> fds;  // descriptors opened by a name holding error.file
};

struct HostCallState {
  std::vector<ArmedHostError> armed;
};
HostCallState hostCalls;

// A substring test, not an exact match: an error armed for "A.DAT" also concerns "A.DAT.new", the
// name under which CopyFileInto writes the file. Calls relative to a folder pass only the name
// they were given, so the folder's path is not searched.
bool NameHolds(const char* name, const std::string& file) {
  return name != nullptr && std::string_view(name).find(file) != std::string_view::npos;
}

// An empty file concerns each call of the armed kind. Otherwise a call on a descriptor is matched
// through the numbers noted at open, since it carries no name, and a call by name through either
// of its names.
bool Concerns(const ArmedHostError& armed, int fd, const char* name, const char* other) {
  const std::string& file = armed.error.file;
  if (file.empty()) return true;
  if (fd >= 0) return std::find(armed.fds.begin(), armed.fds.end(), fd) != armed.fds.end();
  return NameHolds(name, file) || NameHolds(other, file);
}

// Kept apart from hostCalls, so ClearHostErrors leaves the watch in place.
HostCallWatch hostCallWatch = nullptr;

// The errno value the call is to fail with, 0 when it is to run. fd is the
// descriptor it works on (-1 for a call by name), name and other the names
// it is given.
int InjectedError(HostCall call, int fd, const char* name, const char* other = nullptr) {
  // Runs before the flag is read, so the watch is called with nothing armed too, and an error it
  // arms can already hit this very call. For a rename it gets only the first name.
  if (hostCallWatch != nullptr) hostCallWatch(call, name);
  if (!hostErrorsArmed) return 0;
  int error = 0;
  for (ArmedHostError& armed : hostCalls.armed) {
    // Tested before the count below, so calls of another kind or another file do not use up nth.
    if (armed.spent || armed.error.call != call || !Concerns(armed, fd, name, other)) continue;
    // With nth 3, the first two matching calls run and the third fails. A Once error is then spent
    // and the fourth call runs; an UntilCleared one keeps firing, and its count stands still.
    if (armed.firing || ++armed.seen == armed.error.nth) {
      // The first armed error to fire gives the errno, but the loop goes on so that the later ones
      // still count this call.
      if (error == 0) error = armed.error.error;
      armed.firing = armed.error.span == FaultSpan::UntilCleared;
      armed.spent = !armed.firing;
    }
  }
  return error;
}

// A descriptor opened by name joins the errors armed for that name; a
// closed one leaves them (its number may come back for another file).
void NoteOpened(int fd, const char* name) {
  if (!hostErrorsArmed || fd < 0) return;
  for (ArmedHostError& armed : hostCalls.armed) {
    if (!armed.error.file.empty() && NameHolds(name, armed.error.file)) armed.fds.push_back(fd);
  }
}

void NoteClosed(int fd) {
  if (!hostErrorsArmed) return;
  for (ArmedHostError& armed : hostCalls.armed) std::erase(armed.fds, fd);
}

template <typename Result>
Result Refused(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

void ArmHostError(const HostError& error) {
  hostCalls.armed.push_back({error, 0, false, false, {}});
  // Stays set after the last error is spent; only ClearHostErrors resets it.
  hostErrorsArmed = true;
}

void ClearHostErrors() {
  hostCalls.armed.clear();
  hostErrorsArmed = false;
}

int HostOpen(const char* path, int flags, mode_t mode) {
  if (const int error = InjectedError(HostCall::Open, -1, path); error != 0) {
    return Refused<int>(error);
  }
  const int fd = open(path, flags, mode);
  NoteOpened(fd, path);
  return fd;
}

int HostOpenAt(int folder, const char* name, int flags, mode_t mode) {
  if (const int error = InjectedError(HostCall::Open, -1, name); error != 0) {
    return Refused<int>(error);
  }
  const int fd = openat(folder, name, flags, mode);
  NoteOpened(fd, name);
  return fd;
}

ssize_t HostPread(int fd, void* data, size_t size, off_t offset) {
  if (const int error = InjectedError(HostCall::Read, fd, nullptr); error != 0) {
    return Refused<ssize_t>(error);
  }
  return pread(fd, data, size, offset);
}

ssize_t HostPwrite(int fd, const void* data, size_t size, off_t offset) {
  if (const int error = InjectedError(HostCall::Write, fd, nullptr); error != 0) {
    return Refused<ssize_t>(error);
  }
  return pwrite(fd, data, size, offset);
}

// As on the host, a failed close has released the descriptor all the same.
int HostClose(int fd) {
  // Asked before NoteClosed, which would remove the number that ties this descriptor to its file.
  const int error = InjectedError(HostCall::Close, fd, nullptr);
  NoteClosed(fd);
  const int result = close(fd);
  // errno is set after the real close, so that close cannot overwrite the injected value.
  return error != 0 ? Refused<int>(error) : result;
}

int HostFsync(int fd) {
  if (const int error = InjectedError(HostCall::Sync, fd, nullptr); error != 0) {
    return Refused<int>(error);
  }
  return fsync(fd);
}

int HostFtruncate(int fd, off_t length) {
  if (const int error = InjectedError(HostCall::Truncate, fd, nullptr); error != 0) {
    return Refused<int>(error);
  }
  return ftruncate(fd, length);
}

int HostUnlink(const char* path) {
  if (const int error = InjectedError(HostCall::Unlink, -1, path); error != 0) {
    return Refused<int>(error);
  }
  return unlink(path);
}

int HostUnlinkAt(int folder, const char* name, int flags) {
  if (const int error = InjectedError(HostCall::Unlink, -1, name); error != 0) {
    return Refused<int>(error);
  }
  return unlinkat(folder, name, flags);
}

int HostRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (const int error = InjectedError(HostCall::Rename, -1, from, to); error != 0) {
    return Refused<int>(error);
  }
  return renameat(fromFolder, from, toFolder, to);
}

int HostExchangeAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (const int error = InjectedError(HostCall::Rename, -1, from, to); error != 0) {
    return Refused<int>(error);
  }
  return renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE);
}

int HostRenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to) {
  // Shares its count with the other renames. When CopyIntoNewFolder copies two files, the staging
  // folder's rename is the third; a Once EINVAL there sends RenameWithoutReplacing to the plain
  // rename, which counts as the fourth.
  if (const int error = InjectedError(HostCall::Rename, -1, from, to); error != 0) {
    return Refused<int>(error);
  }
  return renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int HostStat(const char* path, struct stat* info) {
  if (const int error = InjectedError(HostCall::Stat, -1, path); error != 0) {
    return Refused<int>(error);
  }
  return stat(path, info);
}

int HostLstat(const char* path, struct stat* info) {
  if (const int error = InjectedError(HostCall::Lstat, -1, path); error != 0) {
    return Refused<int>(error);
  }
  return lstat(path, info);
}

int HostFstat(int fd, struct stat* info) {
  if (const int error = InjectedError(HostCall::Fstat, fd, nullptr); error != 0) {
    return Refused<int>(error);
  }
  return fstat(fd, info);
}

int HostFstatAt(int folder, const char* name, struct stat* info, int flags) {
  // Matched by name even when AT_EMPTY_PATH makes folder the file examined.
  if (const int error = InjectedError(HostCall::Stat, -1, name); error != 0) {
    return Refused<int>(error);
  }
  return fstatat(folder, name, info, flags);
}

int HostAccess(const char* path, int mode) {
  if (const int error = InjectedError(HostCall::Access, -1, path); error != 0) {
    return Refused<int>(error);
  }
  return access(path, mode);
}

int HostFlock(int fd, int operation) {
  if (const int error = InjectedError(HostCall::Lock, fd, nullptr); error != 0) {
    return Refused<int>(error);
  }
  return flock(fd, operation);
}

namespace {

// Reads a listing to its end and closes it; readdir tells its end from a
// failure only by errno.
int ReadListing(DIR* listing, std::vector<std::string>& names) {
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    // Cleared again because storing the name may have changed errno, which would make a normal end
    // look like a failure.
    errno = 0;
  }
  // Saved before closedir, which may change errno.
  const int error = errno;
  closedir(listing);
  return error == 0 ? 0 : Refused<int>(error);
}

}  // namespace

int HostListNames(const char* path, std::vector<std::string>& names) {
  if (const int error = InjectedError(HostCall::List, -1, path); error != 0) {
    return Refused<int>(error);
  }
  DIR* listing = opendir(path);
  return listing == nullptr ? -1 : ReadListing(listing, names);
}

int HostListNames(int folder, std::vector<std::string>& names) {
  if (const int error = InjectedError(HostCall::List, folder, nullptr); error != 0) {
    return Refused<int>(error);
  }
  // closedir closes the descriptor it was given, so the listing gets a copy and the caller's
  // folder stays open.
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return -1;
  DIR* listing = fdopendir(copy);
  if (listing == nullptr) {
    const int error = errno;
    // A failed fdopendir leaves the copy with its caller. The plain close keeps it out of the
    // counts of armed Close errors.
    close(copy);
    return Refused<int>(error);
  }
  // The copy shares the folder's position: the listing starts from the top
  // whatever an earlier one left.
  rewinddir(listing);
  return ReadListing(listing, names);
}

int HostMkdirAt(int folder, const char* name, mode_t mode) {
  if (const int error = InjectedError(HostCall::Open, -1, name); error != 0) {
    return Refused<int>(error);
  }
  return mkdirat(folder, name, mode);
}

int HostMkdir(const char* path, mode_t mode) {
  if (const int error = InjectedError(HostCall::MakePath, -1, path); error != 0) {
    return Refused<int>(error);
  }
  return mkdir(path, mode);
}

void WatchHostCalls(HostCallWatch watch) { hostCallWatch = watch; }

}  // namespace quazmir
