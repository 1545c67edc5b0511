// The one test host: keys and actions from a script, a retrace bit that
// alternates or follows a script of its own, and a clock under the test's
// control.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace quazmir::test {

// Thrown at a keyboard read when the script has run out and the keyboard
// buffer is empty: the program wants more keys than the test gave.
struct ScriptOver {};

class ScriptedHost : public Host {
 public:
  // ---- Keyboard. Whenever the keyboard buffer is empty at a keyboard read,
  // the next entry is given: a key, or first the actions that stand before
  // it (the screen then shows what the program drew before reading), or
  // nothing for as many reads as an idle entry says.
  void Key(const std::string& key);
  void Keys(const std::vector<std::string>& keys);
  void Type(const std::string& text);  // every character one key
  void Then(std::function<void()> action);
  void Idle(int reads);
  // Every keyboard read counted, and whether the last one waited.
  int keyboardReads = 0;
  bool lastReadWaited = false;

  // ---- Retrace. The bit is on at every other read, from the first; each
  // end of a retrace is counted and reported to onRetraceEnd with its
  // number counted from 1. With retraceFromScript the bit follows
  // retraceScript read by read and stays off after it; a wait that goes on
  // far past the script throws.
  size_t retraceReads = 0;
  int retracesEnded = 0;
  std::function<void(int number)> onRetraceEnd;
  bool retraceFromScript = false;
  std::vector<bool> retraceScript;

  // Calls of Pump (every few thousand file accesses, and mode changes).
  int pumps = 0;

  // ---- Clock: seconds since midnight. Every clock wait is recorded; with
  // waitsMoveTheClock it also moves the clock to its target.
  double clock = 43200.0;
  std::vector<double> waits;
  bool waitsMoveTheClock = false;

  void PollKeyboard(bool waiting) override;
  void Pump() override { ++pumps; }
  bool InRetrace() override;
  double ClockSeconds() override { return clock; }
  void WaitUntilClock(double target) override;

 private:
  struct Entry {
    std::string key;
    std::function<void()> action;
    int idleReads = 0;
  };
  std::deque<Entry> entries_;
  bool scripted_ = false;  // a script was given: its end ends the program's reads
};

}  // namespace quazmir::test
