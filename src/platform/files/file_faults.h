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
#include <string_view>

#include "platform/files/dos_files.h"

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
// Disarms every fault (ResetFiles does this too).
void ClearFileFaults();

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

}  // namespace quazmir
