/*
 * Simulates keyboard, retrace and clock, so a test need not wait in real time. The script calls
 * queue entries, and PollKeyboard plays them only while the key buffer is empty; once a script has
 * run out, such a poll throws ScriptOver.
 */
#include "support/platform/scripted_host.h"

#include <algorithm>
#include <stdexcept>

#include "platform/keyboard/keyboard.h"

namespace quazmir::test {

namespace {

// A scripted retrace wait that goes on this far past the script never ends.
constexpr size_t kReadsPastScript = 1000;

}  // namespace

void ScriptedHost::Key(const std::string& key) {
  entries_.push_back({key, nullptr, 0});
  scripted_ = true;
}

void ScriptedHost::Keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) Key(key);
}

void ScriptedHost::Type(const std::string& text) {
  for (char c : text) Key(std::string(1, c));
}

void ScriptedHost::Then(std::function<void()> action) {
  entries_.push_back({"", std::move(action), 0});
  scripted_ = true;
}

void ScriptedHost::Idle(int reads) {
  entries_.push_back({"", nullptr, reads});
  scripted_ = true;
}

void ScriptedHost::PollKeyboard(bool waiting) {
  ++keyboardReads;
  lastReadWaited = waiting;
  if (!scripted_ || KeyBufferCount() > 0) return;
  while (!entries_.empty() && entries_.front().action) {
    // Taken off the queue before it runs, so an action that throws is not repeated by a later
    // poll.
    auto action = std::move(entries_.front().action);
    entries_.pop_front();
    action();
  }
  if (entries_.empty()) throw ScriptOver{};
  Entry& next = entries_.front();
  if (next.idleReads > 0) {
    // Idle(2) uses up two polls, and the entry after it plays on the third.
    if (--next.idleReads == 0) entries_.pop_front();
    return;
  }
  PushKey(next.key);
  entries_.pop_front();
}

bool ScriptedHost::InRetrace() {
  if (retraceFromScript) {
    const size_t read = retraceReads++;
    if (read > retraceScript.size() + kReadsPastScript)
      throw std::runtime_error("retrace wait never ends");
    return read < retraceScript.size() && retraceScript[read];
  }
  // Without a retrace script the reads alternate, starting inside retrace, so every second read
  // ends one.
  const bool inRetrace = (retraceReads++ % 2) == 0;
  if (!inRetrace && retraceReads > 1) {
    ++retracesEnded;
    if (onRetraceEnd) onRetraceEnd(retracesEnded);
  }
  return inRetrace;
}

void ScriptedHost::WaitUntilClock(double target) {
  waits.push_back(target);
  // A past target leaves the clock alone: 5 at clock 8 keeps 8.
  if (waitsMoveTheClock) clock = std::max(clock, target);
}

}  // namespace quazmir::test
