// The copies are kept in blocks: a block that has not changed since the
// copy before shares that copy's bytes, so the program ROM and the
// character ROM are held once, and a copy costs about the work RAM and the
// picture memory the game wrote in its four frames.
#include "program/run/rewind.h"

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/cpu/cpu_state.h"
#include "machine/machine_state.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/play_speed.h"
#include "program/program_state.h"
#include "program/run/wait_loop.h"

namespace quazmir {

namespace {

constexpr size_t kBlockBytes = 1024;
constexpr size_t kStoreCount = std::size(kStoreFiles);

using Block = std::shared_ptr<const std::vector<uint8_t>>;

struct FileCopy {
  std::vector<Block> blocks;
};

struct Snapshot {
  MachineRecord record;
  std::array<FileCopy, kStoreCount> files;
};

struct RewindState {
  std::deque<Snapshot> snapshots;  // oldest first
  size_t bytes;                    // the blocks and records they hold, each counted once
  size_t budget;
  int32_t framesSinceCopy;
};

RewindState rewind{{}, 0, kRewindBudgetBytes, 0};
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetRewind);

size_t SnapshotOverhead(const Snapshot& snapshot) {
  size_t bytes = snapshot.record.bytes.size();
  for (const FileCopy& file : snapshot.files) bytes += file.blocks.size() * sizeof(Block);
  return bytes;
}

// The bytes of a file from block `index` on, at most one block.
std::span<const uint8_t> BlockOf(const std::vector<uint8_t>& bytes, size_t index) {
  const size_t start = index * kBlockBytes;
  return std::span<const uint8_t>(bytes).subspan(start,
                                                 std::min(kBlockBytes, bytes.size() - start));
}

bool SameBytes(const Block& block, std::span<const uint8_t> bytes) {
  return block != nullptr && block->size() == bytes.size() &&
         std::memcmp(block->data(), bytes.data(), bytes.size()) == 0;
}

// A file read through the descriptor the store holds, never by its name;
// one that cannot be read leaves the copy out.
bool CopyFile(int16_t handle, const FileCopy* before, FileCopy& into) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!CopyOutFile(handle, bytes, reason)) return false;
  const size_t count = (bytes.size() + kBlockBytes - 1) / kBlockBytes;
  into.blocks.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const std::span<const uint8_t> part = BlockOf(bytes, k);
    if (before != nullptr && k < before->blocks.size() && SameBytes(before->blocks[k], part)) {
      into.blocks.push_back(before->blocks[k]);
      continue;
    }
    into.blocks.push_back(std::make_shared<const std::vector<uint8_t>>(part.begin(), part.end()));
    rewind.bytes += part.size();
  }
  return true;
}

// What goes with a copy about to be dropped: the blocks no other copy shares.
void Release(const Snapshot& snapshot) {
  for (const FileCopy& file : snapshot.files) {
    for (const Block& block : file.blocks) {
      if (block.use_count() == 1) rewind.bytes -= block->size();
    }
  }
  rewind.bytes -= SnapshotOverhead(snapshot);
}

void TakeSnapshot() {
  Snapshot snapshot{CopyMachineOut(), {}};
  const Snapshot* before = rewind.snapshots.empty() ? nullptr : &rewind.snapshots.back();
  const size_t bytesBefore = rewind.bytes;
  for (size_t k = 0; k < kStoreCount; ++k) {
    const auto handle = static_cast<int16_t>(kStoreFiles[k].file);
    if (!CopyFile(handle, before != nullptr ? &before->files[k] : nullptr, snapshot.files[k])) {
      rewind.bytes = bytesBefore;
      return;
    }
  }
  rewind.bytes += SnapshotOverhead(snapshot);
  rewind.snapshots.push_back(std::move(snapshot));
  while (rewind.snapshots.size() > 1 &&
         (rewind.snapshots.size() > static_cast<size_t>(kRewindSnapshots) ||
          rewind.bytes > rewind.budget)) {
    Release(rewind.snapshots.front());
    rewind.snapshots.pop_front();
  }
}

// Only the blocks that differ from the file as it is now are written back.
void RestoreFile(StoreFile file, const FileCopy& copy) {
  std::vector<uint8_t> now;
  std::string reason;
  if (!CopyOutFile(static_cast<int16_t>(file), now, reason)) now.clear();
  for (size_t k = 0; k < copy.blocks.size(); ++k) {
    const std::vector<uint8_t>& saved = *copy.blocks[k];
    const size_t start = k * kBlockBytes;
    if (start + saved.size() <= now.size() && SameBytes(copy.blocks[k], BlockOf(now, k))) continue;
    WriteStoreAt(StoreSpot{file, static_cast<int32_t>(start)}, saved);
  }
}

// As a load does: the clock reading of the frame's start stays the
// host's, and a waiting loop watched before is not the restored machine's.
void Restore(const Snapshot& snapshot) {
  for (size_t k = 0; k < kStoreCount; ++k) RestoreFile(kStoreFiles[k].file, snapshot.files[k]);
  const double frameStartTime = cpu.frameStartTime;
  CopyMachineIn(snapshot.record);
  cpu.frameStartTime = frameStartTime;
  waitLoopWatch.armed = false;
}

}  // namespace

void RewindFrameEnd() {
  if (!RewindOffered() || debuggerMode != DebuggerMode::ConsolePicture) return;
  if (CurrentPlaySpeed() == PlaySpeed::Rewind) {
    rewind.framesSinceCopy = 0;
    if (rewind.snapshots.empty()) return;
    Restore(rewind.snapshots.back());
    if (rewind.snapshots.size() > 1) {
      Release(rewind.snapshots.back());
      rewind.snapshots.pop_back();
    }
    return;
  }
  if (++rewind.framesSinceCopy < kRewindStepFrames) return;
  rewind.framesSinceCopy = 0;
  TakeSnapshot();
}

void ClearRewind() {
  rewind.snapshots.clear();
  rewind.bytes = 0;
  rewind.framesSinceCopy = 0;
}

size_t RewindSnapshotCount() { return rewind.snapshots.size(); }

size_t RewindBytes() { return rewind.bytes; }

void SetRewindBudget(size_t bytes) { rewind.budget = bytes; }

void ResetRewind() { rewind = RewindState{{}, 0, kRewindBudgetBytes, 0}; }

}  // namespace quazmir
