// The front end behind the platform: the SDL window or the headless runner.
// The platform calls it, on the program's thread, at every point where the
// program polls or waits, so the window's input and pictures move and the
// script advances.
#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// The picture a front end asks a cartridge to start with.
enum class PictureChoice : uint8_t { AsItIs, Designed, Console };

class Host {
 public:
  virtual ~Host() = default;
  // Called before every keyboard read (non-blocking or waiting); it may add
  // keys to the buffer. `waiting` is true inside WaitForKey and LineInput.
  virtual void PollKeyboard(bool waiting) = 0;
  // Called every few thousand file accesses and at video-mode changes, so
  // from inside an emulated memory access: the host only collects its
  // input there. What the input asks for (a key into the buffer, a
  // screenshot, the program's end) is carried out at the next keyboard read
  // or wait, at the latest at the frame end.
  virtual void Pump() = 0;
  // The state of the vertical-retrace bit of input status 1.
  virtual bool InRetrace() = 0;
  virtual double ClockSeconds() = 0;
  virtual void WaitUntilClock(double target) = 0;
  // The next key wait is the last one: the program ends after it.
  virtual void AwaitingClosingKey() {}
  // A short message for the user (a saved machine's outcome): the window
  // shows it for a moment; without a window it goes nowhere.
  virtual void ShowMessage(const std::string& message) { static_cast<void>(message); }
  // A warning or a hint that matters more (a mapper not built, a setting
  // skipped): the window shows it longer than a message.
  virtual void ShowNotice(const std::string& notice) { static_cast<void>(notice); }
  // A cartridge has been loaded; cartridgeKey names it as its saves do
  // ("DEMO.NES-f53ce472"). The front end gives the picture its settings ask
  // for it to start with.
  virtual PictureChoice CartridgeStarted(const std::string& cartridgeKey) {
    static_cast<void>(cartridgeKey);
    return PictureChoice::AsItIs;
  }
};

void SetHost(Host* host);  // nullptr restores the built-in test host
Host& CurrentHost();

// A host without a window, the base of the built-in test host and of the
// headless runner: the retrace bit flips at every read, and a virtual clock
// starts at noon (43,200 s) and advances 1/60 s at every keyboard read or
// wait; a clock wait moves it to the target at once.
class VirtualHost : public Host {
 public:
  void PollKeyboard(bool waiting) override;
  void Pump() override {}
  bool InRetrace() override;
  double ClockSeconds() override;
  void WaitUntilClock(double target) override;

 protected:
  static constexpr double kStartSeconds = 43200.0;
  static constexpr double kSecondsPerPoll = 1.0 / 60.0;
  double clock_ = kStartSeconds;
  bool retrace_ = false;
};

// The built-in host used when no front end is set (tests) is a VirtualHost
// with no keys of its own: a wait for a key while the buffer is empty could
// never end, so it ends the program with status 3 (ProgramEnd) instead.
// RestartBuiltInHost makes it the current host with its clock and retrace
// bit where they start, and leaves every other platform service as it is.
void RestartBuiltInHost();

// The program's work a host can see from outside: one step at every store
// access and every page flip. The window's idle check compares it between
// two polls: a poll loop that leaves it still is doing nothing but poll.
extern int64_t programWork;

// Resets every platform service: files, display, keyboard, host.
void ResetPlatform();

}  // namespace quazmir
