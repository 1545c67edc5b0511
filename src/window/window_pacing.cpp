// The window host's pacing: the display's retraces on a fixed schedule,
// the waits for the clock and for keys, and when a new picture is taken
// and handed to the window.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/host/frame_timing.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "window/thread_priority.h"
#include "window/window_host.h"

namespace quazmir {

namespace {

// Waits sleep, and spin only for this last part, which a sleep may overshoot.
constexpr auto kSpinLength = std::chrono::microseconds(200);
constexpr auto kLongestSleep = std::chrono::milliseconds(10);
// A wait's steps of kLongestSleep stop this far before its end, so that a
// step that wakes late still leaves the last sleep before the end.
constexpr auto kStepMargin = std::chrono::milliseconds(2);
// Empty key polls in a row, with no emulation work between them, before
// the program counts as waiting in a busy loop and is slowed down.
constexpr int kIdlePollsBeforeSleep = 50;
// Status reads in a row before a retrace wait sleeps instead of spinning.
constexpr int kSpinReadsBeforeSleep = 16;
constexpr int kIdleSleepMilliseconds = 1;
// Events are looked at no more often than this from Pump.
constexpr auto kPumpInterval = std::chrono::milliseconds(2);
// How long a new picture may wait, while the emulation works, for the
// program's next wait.
constexpr auto kLongestPictureDelay = std::chrono::milliseconds(8);

// Sleeps until `end`, spinning only through its last kSpinLength; as real
// time, where the system allows it, so a busy machine does not wake it late
// (until the emulation's next pump).
void SleepUntil(Clock::time_point end) {
  EnterRealTime();
  const Clock::time_point wake = end - kSpinLength;
  if (Clock::now() < wake) std::this_thread::sleep_until(wake);
  while (Clock::now() < end) {
  }
}

}  // namespace

double SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

double WindowHost::SecondsSinceOpen(Clock::time_point when) const {
  return std::chrono::duration<double>(when - started_).count();
}

// Moves the schedule on past every retrace that has ended by `seconds`.
void WindowHost::AdvanceRetrace(double seconds) {
  while (seconds >= retraceStart_ + kRetraceLength) {
    retraceStart_ = retraceSchedule_.Next(seconds);
    ++retraceCount_;
  }
}

// Whether to take a new picture now: once a retrace has begun since the
// last one, when what the display shows has changed. In the middle of the
// emulation's work the picture waits for the program's next wait (for the
// frame's moment or a key), where taking it costs the frame nothing, but
// never longer than kLongestPictureDelay: a game with no time to spare
// still has its pictures shown.
bool WindowHost::PictureDue(Clock::time_point now, bool emulating) {
  const double seconds = SecondsSinceOpen(now);
  AdvanceRetrace(seconds);
  // A picture finished before a retrace begins is shown from it on.
  const int64_t begun = retraceCount_ - (seconds >= retraceStart_ ? 0 : 1);
  if (begun == presentedRetrace_ || DisplayChangeCount() == capturedChanges_) return false;
  if (!changePending_) {
    changePending_ = true;
    changeSeen_ = now;
  }
  if (emulating && now - changeSeen_ < kLongestPictureDelay) return false;
  changePending_ = false;
  presentedRetrace_ = begun;
  capturedChanges_ = DisplayChangeCount();
  return true;
}

// Events, and a new picture when one is due. In the middle of the
// emulation's work the events are only collected, to be handled at the next
// poll or wait.
void WindowHost::Service(bool emulating) {
  if (emulating) {
    CollectEvents();
  } else {
    HandleEvents();
  }
  const Clock::time_point now = Clock::now();
  if (titleTimed_ && now >= titleUntil_) EndTimedMessage();
  if (!titleTimed_) ShowNextNotice();
  if (PictureDue(now, emulating)) CaptureAndPresent();
}

void WindowHost::WaitForEvent(int milliseconds) {
  if (inputs_.empty()) window_.WaitForInput(std::chrono::milliseconds(milliseconds));
  Service();
}

// Nothing is handed over, converted or presented when the picture is the same.
void WindowHost::CaptureAndPresent() {
  if (frame_.Update()) window_.ShowPicture(frame_);
}

void WindowHost::PollKeyboard(bool waiting) {
  LeaveRealTime();
  Service();
  // Paused, nothing runs: the picture stays and the sound fades out as its
  // queue runs dry.
  while (paused_) WaitForEvent(kWaitSleepMilliseconds);
  if (KeyBufferCount() > 0) {
    idlePolls_ = 0;
    return;
  }
  if (waiting) {
    WaitForEvent(kWaitSleepMilliseconds);
    return;
  }
  // The frame step polls once a frame with a frame's work in between and is
  // never slowed; a loop that does nothing but poll is given a short sleep.
  if (programWork != lastWork_) {
    lastWork_ = programWork;
    idlePolls_ = 0;
    return;
  }
  if (++idlePolls_ > kIdlePollsBeforeSleep) WaitForEvent(kIdleSleepMilliseconds);
}

void WindowHost::Pump() {
  LeaveRealTime();
  if (Clock::now() - lastEvents_ >= kPumpInterval) Service(true);
}

bool WindowHost::InRetrace() {
  Clock::time_point now = Clock::now();
  double seconds = SecondsSinceOpen(now);
  AdvanceRetrace(seconds);
  bool retrace = seconds >= retraceStart_;
  // A retrace wait reads the status over and over: after a few reads the
  // rest of the wait is slept through.
  const bool soonAfter = now - lastRead_ < kPumpInterval;
  lastRead_ = now;
  spinReads_ = (retrace == lastRetrace_ && soonAfter) ? spinReads_ + 1 : 0;
  if (spinReads_ > kSpinReadsBeforeSleep) {
    const double change = retrace ? retraceStart_ + kRetraceLength : retraceStart_;
    SleepUntil(started_ +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(change)));
    // The state is read as the sleep ends: a new picture may be taken right
    // then, and that takes longer than the retrace lasts.
    now = Clock::now();
    seconds = SecondsSinceOpen(now);
    AdvanceRetrace(seconds);
    retrace = seconds >= retraceStart_;
    Service();
    lastRead_ = now;
    spinReads_ = 0;
  } else if (Clock::now() - lastEvents_ >= kPumpInterval) {
    Service();
  }
  lastRetrace_ = retrace;
  return retrace;
}

// Sleeps in short steps so the window keeps answering (and a finished page
// is shown at its retrace), then spins through the last fraction. The whole
// wait runs as real time where the system allows it: the window's work
// between the steps (taking a picture) is short, and on a busy machine it
// would otherwise wait for a core past the end.
void WindowHost::WaitUntilClock(double target) {
  const double seconds = target - SecondsSinceMidnight();
  if (seconds <= 0) return;
  EnterRealTime();
  // Measured on the steady clock, so midnight passing changes nothing.
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  const Clock::time_point start = Clock::now();
  for (;;) {
    Service();
    const Clock::time_point now = Clock::now();
    if (end - now <= kLongestSleep + kStepMargin) break;
    std::this_thread::sleep_for(kLongestSleep);
  }
  SleepUntil(end);
  NoteWaitedSeconds(std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace quazmir
