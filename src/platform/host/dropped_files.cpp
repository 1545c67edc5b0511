/*
 * Queues host paths first in, first out, beside a flag for whether drops are accepted; clearing
 * the flag also discards the paths still waiting, and DropFile itself leaves checking the flag to
 * its caller.
 */
#include "platform/host/dropped_files.h"

#include <deque>

namespace quazmir {
namespace {

struct DroppedFiles {
  bool accepted;
  std::deque<std::string> waiting;
};

DroppedFiles dropped{false, {}};

}  // namespace

void AcceptDroppedFiles(bool accepted) {
  dropped.accepted = accepted;
  if (!accepted) dropped.waiting.clear();
}

bool DroppedFilesAccepted() { return dropped.accepted; }

void DropFile(const std::string& hostPath) { dropped.waiting.push_back(hostPath); }

bool TakeDroppedFile(std::string& hostPath) {
  if (dropped.waiting.empty()) return false;
  hostPath = dropped.waiting.front();
  dropped.waiting.pop_front();
  return true;
}

void ResetDroppedFiles() { dropped = DroppedFiles{false, {}}; }

}  // namespace quazmir
