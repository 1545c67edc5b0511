// What the window host's files share: the host itself, run on the
// program's own thread from the platform's polling and waiting calls, and
// the titles and timings its jobs have in common. Only the window's own
// files and their tests include it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "platform/host/clock.h"
#include "platform/host/host.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/shown_frame.h"
#include "window/strip_messages.h"
#include "window/window_thread.h"

namespace quazmir {

using Clock = std::chrono::steady_clock;

// The display's refresh: one retrace every 1/60 s, lasting the last
// kRetraceFraction of the cycle (about a millisecond).
constexpr double kRefreshPeriod = 1.0 / 60.0;
constexpr double kRetraceFraction = 0.06;
constexpr double kRetraceLength = kRetraceFraction * kRefreshPeriod;
constexpr const char* kTitle = kWindowTitle;
constexpr const char* kClosingTitle = "QUAZMIR - press a key to close";
// How long the title shows a message (a screenshot's path, F11's state).
constexpr auto kMessageTime = std::chrono::seconds(2);
constexpr const char* kPausedTitle = "QUAZMIR - paused";
constexpr const char* kMessagePrefix = "QUAZMIR - ";
constexpr int kWaitSleepMilliseconds = 10;

double SecondsSinceMidnight();
// The window closed: the program's clean-up, then its end.
[[noreturn]] void CloseAndEnd();
[[noreturn]] void EndWithoutDisplay();

class WindowHost : public Host {
 public:
  bool Open();
  void Close();

  void PollKeyboard(bool waiting) override;
  void Pump() override;
  bool InRetrace() override;
  double ClockSeconds() override { return SecondsSinceMidnight(); }
  void WaitUntilClock(double target) override;
  void AwaitingClosingKey() override { SetBaseTitle(kClosingTitle); }
  void ShowMessage(const std::string& message) override {
    ShowTimedMessage(kMessagePrefix + message);
  }
  void ShowNotice(const std::string& notice) override { QueueNotice(notice); }
  PictureChoice CartridgeStarted(const std::string& cartridgeKey) override;

  // After an end without a key wait: the last picture stays up, titled, until
  // a key is pressed or the window is closed.
  void HoldUntilKey();

  // The window's thread, which a test may stand in for to hand input over.
  WindowThread& Thread() { return window_; }

 private:
  void SetBaseTitle(const char* title);
  void ShowTitle();
  void ShowTimedMessage(const std::string& message, Clock::duration time = kMessageTime);
  void EndTimedMessage();
  void ShowNextNotice();
  bool HandlePlayerKey(const SDL_KeyboardEvent& key);
  double SecondsSinceOpen(Clock::time_point when) const;
  void AdvanceRetrace(double seconds);
  void Service(bool emulating = false);
  bool PictureDue(Clock::time_point now, bool emulating);
  void HandleEvents();
  void CollectEvents();
  void WaitForEvent(int milliseconds);
  void HandleInput(const WindowInput& input);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleKeyUp(const SDL_KeyboardEvent& key);
  bool HandleMachineKey(const SDL_KeyboardEvent& key);
  bool HandleHeldPlayKey(const SDL_KeyboardEvent& key, bool down);
  void TogglePause();
  void HandleText(const char* text);
  void SaveScreenshot();
  void CaptureAndPresent();
  void DropKeys();

  WindowThread window_;
  std::deque<WindowInput> inputs_;  // taken from the window's thread, not yet handled
  // The joypad keys down now, by their key text, and the button each holds.
  std::map<std::string, JoypadButton> joypadKeysDown_;
  ShownFrame frame_;  // the picture last handed to the window
  Clock::time_point started_ = Clock::now();
  Clock::time_point lastEvents_{};
  // The retraces, on a fixed schedule counted in seconds since the window
  // opened: the current or next one begins at retraceStart_, and
  // retraceCount_ of them have been scheduled.
  FrameSchedule retraceSchedule_{kRefreshPeriod};
  double retraceStart_ = kRefreshPeriod - kRetraceLength;
  int64_t retraceCount_ = 0;
  int64_t presentedRetrace_ = -1;
  const char* baseTitle_ = kTitle;
  std::string title_;
  Clock::time_point titleUntil_{};  // a timed message shows until then
  bool titleTimed_ = false;
  // The character of a repeated joypad key that was dropped: its text
  // input, which follows the key event, is dropped too.
  char droppedText_ = 0;
  // Pause holds the program in its key read at the frame end.
  bool paused_ = false;
  int idlePolls_ = 0;
  int64_t lastWork_ = -1;
  int spinReads_ = 0;
  bool lastRetrace_ = false;
  Clock::time_point lastRead_{};
  // The display's change count when the picture was last taken. Taking it
  // costs milliseconds, so it is taken again only once the count has moved.
  // The count has moved past 0 before the window opens, so the first
  // retrace takes a picture.
  uint64_t capturedChanges_ = 0;
  // A change not yet taken, first seen then.
  bool changePending_ = false;
  Clock::time_point changeSeen_{};
};

}  // namespace quazmir
