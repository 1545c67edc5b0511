// Faults armed by tests: the Nth operation of a kind made to fail, a disk
// that has died, a watch that sees every operation, and a failing lock.
#include <cstddef>

#include "platform/files/files_state.h"

namespace quazmir {

namespace dos {

namespace {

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

}  // namespace

// The host error an operation of the kind is to fail with, 0 when it is to
// run as usual. fd is the descriptor it works on, -1 for one by name.
int InjectedErrno(FileOperation operation, int fd, size_t bytes) {
  if (!files.watched) return 0;
  const int16_t code = CountWatchedOperation(operation, fd, bytes);
  if (code == 0) return 0;
  files.injectedCode = code;
  return kInjectedErrno;
}

}  // namespace dos

using namespace dos;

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

void ArmLockFailure(LockStep step, int hostError) {
  files.lockFaultStep = step;
  files.lockFaultErrno = hostError;
}

}  // namespace quazmir
