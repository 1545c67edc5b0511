// Rewind: every few frames the machine record and the four store files are
// copied into memory, for the last 30 seconds; while the front end holds
// rewind, each frame end puts the newest copy back and drops it, so the
// game runs one frame from there and shows it. The running machine's
// memory stays the store files; a copy only writes them back. The
// cartridge's battery file is never copied nor written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quazmir {

constexpr int32_t kRewindStepFrames = 4;  // frames between two copies
constexpr int32_t kRewindSeconds = 30;
constexpr int32_t kRewindSnapshots = kRewindSeconds * 60 / kRewindStepFrames;
constexpr size_t kRewindBudgetBytes = size_t{64} << 20;  // the most the copies hold

// At every frame end of the console picture, where the front end offers
// rewind: a copy every kRewindStepFrames
// frames, or, while rewind is held, the newest copy put back (the oldest
// stays once it is the last).
void RewindFrameEnd();
// Drops every copy: a load or a reset leaves nothing to go back to.
void ClearRewind();

// For tests: how many copies are kept, the bytes they hold, and a smaller
// budget than kRewindBudgetBytes.
size_t RewindSnapshotCount();
size_t RewindBytes();
void SetRewindBudget(size_t bytes);

void ResetRewind();

}  // namespace quazmir
