/*
 * Keeps notices in one unlocked process-wide queue and hands them out oldest first.
 */
#include "window/strip_messages.h"

#include <deque>

namespace quazmir {

namespace {

std::deque<std::string> notices;

}  // namespace

void QueueNotice(const std::string& notice) { notices.push_back(notice); }

// When none waits, the caller's string is left unchanged.
bool TakeNotice(std::string& notice) {
  if (notices.empty()) return false;
  notice = notices.front();
  notices.pop_front();
  return true;
}

void ResetNotices() { notices.clear(); }

}  // namespace quazmir
