// The file services' state and the steps their files share: the handle
// table, the drives, the operation under way and its failure, the armed
// faults. Nothing outside src/platform/files/ includes this header; the
// program sees dos_files.h and the tests file_faults.h.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"

namespace quazmir::dos {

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
extern FileState files;

// Where a name leads: the drive and the host names of its components below
// the drive's folder. drive is null for a letter that names no drive.
struct Resolved {
  Drive* drive = nullptr;
  std::vector<std::string> parts;
  bool unixAbsolute = false;  // the name began with '/'
  std::string host;           // the host path, "" when the drive is missing
};

// No host error has this number: it stands for the code of a failure made
// on purpose by a test, so that failure takes the road of a real one.
constexpr int kInjectedErrno = 0x10000;

// Errors and the failure record (file_errors.cpp).
int16_t CodeForErrno(int error);
int16_t CodeForPathErrno(int error, const std::string& hostPath);
void Begin(FileOperation operation, int16_t handle, std::string_view name = {});
void Raise(int16_t code);
bool Fail(int16_t code);
bool FailAt(FileOperation operation, int16_t handle, int16_t code);

// Names and drives (file_names.cpp).
bool IsDirectory(const std::string& hostPath);
std::string ParentOf(const std::string& hostPath);
std::string DefaultDriveCRoot();
Drive* DriveFor(char letter);
// The drive's folder, made on the first use of drive C.
const std::string& DriveRoot(Drive& drive);
std::string JoinHost(const std::string& root, const std::vector<std::string>& parts);
Resolved Resolve(std::string_view name);
bool IsBadName(std::string_view name);

// Handles and I/O (file_handles.cpp).
bool IsHandleNumber(int16_t handle);
FileEntry* OpenEntry(int16_t handle);
int64_t HostLength(int fd);

// Directories and the lock (file_directories.cpp).
int InstallationDirectory();

// Scratch files and the replaced data file (scratch_files.cpp).
bool ReplaceWith(FileEntry& entry, int64_t offset, std::span<const uint8_t> bytes);

// The fault layer (file_faults.cpp).
int InjectedErrno(FileOperation operation, int fd = -1, size_t bytes = 0);

}  // namespace quazmir::dos
