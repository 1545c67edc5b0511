// The system calls that the file services and the output files make, each
// through one wrapper, so that a test can make one of them fail with a host
// error (an errno value) exactly where the kernel would report it. Until a
// test arms an error (file_faults.h) every wrapper is the plain call.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quazmir {

// The kinds of wrapped call; an armed host error names one.
enum class HostCall {
  Open,      // open, openat
  Read,      // pread
  Write,     // pwrite, write
  Close,     // close (the descriptor is released even when it fails)
  Sync,      // fsync
  Truncate,  // ftruncate
  Unlink,    // unlink, unlinkat
  Rename,    // renameat, renameat2 (the exchange of two names)
  Stat,      // stat, fstatat
  Lstat,     // lstat
  Fstat,     // fstat
  Access,    // access
  Lock,      // flock
  List,      // the names of a folder: opendir or a copy of its descriptor, readdir
  MakePath,  // mkdir of a folder by its path
};

// How a scratch file (the memory store's among them) is opened, with
// O_CREAT | O_EXCL besides when it is made: no link followed, never
// blocking, closed across exec, and without access times (kNoAccessTimes)
// where the kernel allows it, so a read is no write of the file's times.
inline constexpr int kScratchOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
inline constexpr int kNoAccessTimes = O_NOATIME;

int HostOpen(const char* path, int flags, mode_t mode = 0);
int HostOpenAt(int folder, const char* name, int flags, mode_t mode = 0);
ssize_t HostPread(int fd, void* data, size_t size, off_t offset);
ssize_t HostPwrite(int fd, const void* data, size_t size, off_t offset);
int HostClose(int fd);
int HostFsync(int fd);
int HostFtruncate(int fd, off_t length);
int HostUnlink(const char* path);
int HostUnlinkAt(int folder, const char* name, int flags);
int HostRenameAt(int fromFolder, const char* from, int toFolder, const char* to);
// Exchanges two names in one step: renameat2 with RENAME_EXCHANGE.
int HostExchangeAt(int fromFolder, const char* from, int toFolder, const char* to);
// Renames only where nothing stands at to: renameat2 with RENAME_NOREPLACE.
int HostRenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);
int HostStat(const char* path, struct stat* info);
int HostLstat(const char* path, struct stat* info);
int HostFstat(int fd, struct stat* info);
int HostFstatAt(int folder, const char* name, struct stat* info, int flags);
int HostAccess(const char* path, int mode);
int HostFlock(int fd, int operation);
// The names in a folder but for "." and "..", in the order the host lists
// them: of the folder at path, or of an open folder, read from its start
// through a descriptor of its own. -1 with errno when it cannot be listed
// whole, names then holding what was read.
int HostListNames(const char* path, std::vector<std::string>& names);
int HostListNames(int folder, std::vector<std::string>& names);

// Whether a test has armed a host error. The store's hot paths are the one
// place that calls the host directly: the pread of GetBytesOrZero and the
// pwrite of PutBytes (file_handles.cpp), one call for each emulated memory
// access, where a wrapper's look at the armed errors would be paid on every
// byte the game touches. While an error is armed they take their checked
// roads through the wrappers instead, so a test still reaches them.
extern bool hostErrorsArmed;

// The calls of folders reached one level at a time, each relative to the
// descriptor of the level above. A made folder counts as an Open.
int HostMkdirAt(int folder, const char* name, mode_t mode);
// A folder made by its whole path (the folders above the program's own).
int HostMkdir(const char* path, mode_t mode);

// For tests: called just before each wrapped call runs (before an armed
// error fires), with the name it is given (nullptr for a call on a
// descriptor). A race test changes the disk there, between a check and
// the use that follows it. An empty watch calls nothing.
using HostCallWatch = void (*)(HostCall call, const char* name);
void WatchHostCalls(HostCallWatch watch);

}  // namespace quazmir
