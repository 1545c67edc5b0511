// Failures made on purpose, for tests only: the program never arms them and
// no setting reaches them. An armed fault makes the Nth file operation of
// its kind, counted from the arming, fail as if the host had refused it with
// the given code; the failure then takes the same road as a real one and is
// reported with exactly that code.
//
// The operations counted are those that reach the host: opening (Open, or
// Create for a file that is not there yet, and the check that files could
// be created), reading, writing, closing, deleting and changing directory.
// A call that the file layer refuses by itself (a handle in use, a bad
// position) is not one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"
#include "platform/files/host_calls.h"

namespace quazmir {

enum class FaultSpan {
  Once,         // only the Nth operation fails
  UntilCleared  // the Nth and every later file operation of any kind fail:
                // a disk that has died
};

struct FileFault {
  FileOperation operation;
  int32_t nth;   // 1 for the next operation of the kind
  int16_t code;  // 52, 53, 55, 57, 61, 62, 63, 75, 76 or any other
  FaultSpan span = FaultSpan::Once;
};

// Several faults may be armed at once; a fault of span Once fires once.
void ArmFileFault(const FileFault& fault);
// Disarms every fault and every host error (ResetFiles does this too).
void ClearFileFaults();

// A host error made on purpose one level lower, at the system call: the
// Nth wrapped call of its kind (host_calls.h), counted from the arming,
// fails with the errno value as the kernel would have refused it, and the
// file layer maps it to its code as it maps a real one. With a file named,
// only the calls on that file count: calls by a name that contains it (the
// name as the call is given it, a whole path for some, so a folder's name
// matches too), and calls on a descriptor that such a call opened. The
// store's accesses are counted once each while a host error is armed.
struct HostError {
  HostCall call;
  int32_t nth;                       // 1 for the next call of the kind
  int error;                         // an errno value: ENOSPC, EROFS, EPERM, ...
  std::string file = {};             // "" for a call on any file
  FaultSpan span = FaultSpan::Once;  // UntilCleared: every later call of the kind fails too
};
void ArmHostError(const HostError& error);
void ClearHostErrors();

// One file operation, as a watch sees it just before it runs.
struct FileOperationNote {
  FileOperation operation;
  int32_t nth;            // its number among the operations of its kind, from 1
  int16_t handle;         // 0 for an operation by name
  std::string_view name;  // the file's full name, e.g. "C:\QUAZMIR\FONT0000.DSF"
  size_t bytes;           // the count read or written, 0 for other kinds
  int16_t injected;       // the code an armed fault makes it fail with, 0 if none
};
using FileOperationWatch = std::function<void(const FileOperationNote&)>;

// Calls the watch for every file operation from now on, numbering them
// afresh; an empty watch ends the watching (ResetFiles does this too).
// The watch may throw to leave the program at once, but must not change
// the watching itself.
void WatchFileOperations(FileOperationWatch watch);

// The next LockCurrentDirectory fails as if the host had refused it with
// the host error (an errno value): at the open of the directory, or at the
// lock itself. Fires once; ClearFileFaults disarms it too.
enum class LockStep { OpenDirectory, Lock };
void ArmLockFailure(LockStep step, int hostError);

// Called before each step that writes the replacement of a file opened by
// OpenReplacedFile reaches the host (making the new file, each of its
// 128-byte records, the flush, the close, the rename, the folder's flush),
// numbered from 1 since the watch was set. The watch may end the process.
using ReplacementStepWatch = std::function<void(int32_t step)>;
void WatchReplacementSteps(ReplacementStepWatch watch);

}  // namespace quazmir
