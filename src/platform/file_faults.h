// Failures made on purpose, for tests only: the program never arms them and
// no setting reaches them. An armed fault makes the Nth file operation of
// its kind, counted from the arming, fail as if the host had refused it with
// the given code, so the code takes the same road as a real failure (a host
// error is mapped back to the same code).
#pragma once

#include <cstdint>

#include "platform/dos_files.h"

namespace quazmir {

struct FileFault {
  FileOperation operation;
  int32_t nth;   // 1 for the next operation of the kind
  int16_t code;  // 52, 53, 57, 61, 67, 75 or 76
};

// Several faults may be armed at once; each fires once.
void ArmFileFault(const FileFault& fault);
// Disarms every fault (ResetFiles does this too).
void ClearFileFaults();

}  // namespace quazmir
