// The front end behind the platform: the SDL window or the headless runner.
// The platform calls it at every point where the program polls or waits, so
// the window stays responsive in a single thread and the script advances.
#pragma once

namespace quazmir {

class Host {
 public:
  virtual ~Host() = default;
  // Called before every keyboard read (non-blocking or waiting); it may add
  // keys to the buffer. `waiting` is true inside WaitForKey and LineInput.
  virtual void PollKeyboard(bool waiting) = 0;
  // Called every few thousand file accesses and at video-mode changes.
  virtual void Pump() = 0;
  // The state of the vertical-retrace bit of input status 1.
  virtual bool InRetrace() = 0;
  virtual double ClockSeconds() = 0;
  virtual void WaitUntilClock(double target) = 0;
};

void SetHost(Host* host);  // nullptr restores the built-in test host
Host& CurrentHost();

// The built-in host used when no front end is set (tests): no keys of its
// own, the retrace bit flips at every read, and a virtual clock that starts
// at 43,200 s and advances 1/60 s at every keyboard read.

// Resets every platform service: files, display, keyboard, host.
void ResetPlatform();

}  // namespace quazmir
