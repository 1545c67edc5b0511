// The window front end: the shown picture in an SDL window, the keyboard
// from SDL events, real time for the clock and a real 60 Hz retrace. The
// host (window_host.h) runs on the program's own thread, from the
// platform's polling and waiting calls; SDL itself runs on the window's
// thread (window_thread.h), which the host hands pictures and titles to and
// takes the input from. This file opens the window, runs the program in it
// and ends it; the host's other jobs have a file each: its pacing, its
// input, the machine keys, its titles and its screenshots.
#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/host/frame_timing.h"
#include "platform/host/host.h"
#include "platform/host/play_speed.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "window/key_translation.h"
#include "window/picture_switch.h"
#include "window/settings.h"
#include "window/volume.h"
#include "window/window.h"
#include "window/window_host.h"
#include "window/window_thread.h"

namespace quazmir {

namespace {

// The program's thread makes every file access of the emulated machine, a
// few thousand a frame, and while the process's threads share one table of
// open files each of those system calls costs more (the kernel takes a
// reference on the file at every call). From here on this thread has a table
// of its own, a copy of the shared one: every file the program opens later
// is this thread's alone, and the window's threads keep theirs. Neither
// side uses a descriptor the other opened after this: the window's thread
// never touches the program's files, and this thread calls SDL only to take
// the sound device's lock (a mutex, no descriptor). Where the system
// refuses, the table stays shared, which is only slower.
void KeepFilesToThisThread() { static_cast<void>(unshare(CLONE_FILES)); }

}  // namespace

// A display lost while the window opens leaves the window's thread in
// Xlib's handler, where it cannot end: the program ends as a lost display
// ends it.
bool WindowHost::Open() {
  if (!window_.Start()) {
    if (WindowThread::DisplayLost()) EndWithoutDisplay();
    return false;
  }
  started_ = Clock::now();
  retraceSchedule_.Start(retraceStart_);
  return true;
}

// The window's thread cannot end once the display is lost: the program ends
// as the lost display ends it.
void WindowHost::Close() {
  if (!window_.Stop()) EndWithoutDisplay();
}

[[noreturn]] void CloseAndEnd() {
  RunCloseHandler();
  EndProgram(0);
}

// The display's connection is lost (the X server has gone), or the display
// reported an error that ended the window: the scratch files are deleted,
// and the process ends at once, with the status of an end after an error,
// as nothing more of the window can be used.
[[noreturn]] void EndWithoutDisplay() {
  RunCloseHandler();
  const int error = WindowThread::DisplayError();
  WriteErrorLine(error == 0
                     ? std::string("the connection to the display is lost")
                     : "the display ended the window (X error " + std::to_string(error) + ")");
  _exit(kStatusEndedBySignal);
}

// The cartridge's own section may ask for another volume, window or picture.
PictureChoice WindowHost::CartridgeStarted(const std::string& cartridgeKey) {
  StartCartridgeSettings(cartridgeKey);
  ApplyVolume();
  if (CartridgeShapesWindow()) {
    window_.SetWindowShape(playerSettings.now.fullscreen, playerSettings.now.scale);
  }
  return StartingPicture();
}

void WindowHost::HoldUntilKey() {
  CaptureAndPresent();
  SetBaseTitle(kClosingTitle);
  DropKeys();
  for (;;) {
    if (!EndSignalName().empty()) return;
    if (WindowThread::DisplayLost()) EndWithoutDisplay();
    if (inputs_.empty() && !window_.TakeInput(inputs_)) {
      window_.WaitForInput(std::chrono::milliseconds(kWaitSleepMilliseconds));
      if (titleTimed_ && Clock::now() >= titleUntil_) EndTimedMessage();
      continue;
    }
    const WindowInput input = inputs_.front();
    inputs_.pop_front();
    if (input.pad) continue;
    switch (input.event.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYDOWN: {
        const SDL_KeyboardEvent& key = input.event.key;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (key.keysym.sym == SDLK_F12 || (alt && key.keysym.sym == SDLK_RETURN)) {
          HandleKey(key);  // the screenshot and full-screen keys still work
          break;
        }
        // A modifier alone is no key press.
        if (IsModifierKey(key.keysym)) break;
        return;
      }
      default:
        break;
    }
  }
}

int RunWindow(ProgramMain program) {
  StartFrameTiming();
  WindowHost host;
  if (!host.Open()) return 1;
  SetHost(&host);
  ApplyVolume();
  OfferRewind(true);
  // SIGINT and SIGTERM come as SDL's quit event. A lost display's socket
  // must not end the process by SIGPIPE before the clean-up has run.
  CatchEndSignals(EndSignals::HangUpAndQuit);
  std::signal(SIGPIPE, SIG_IGN);
  KeepFilesToThisThread();
  int status = 0;
  try {
    status = program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  // An error end has drawn its message and waits for nobody: the window
  // keeps it up until the user has read it. A signal's end waits for nobody.
  if (status != 0 && EndSignalName().empty()) host.HoldUntilKey();
  SetHost(nullptr);
  host.Close();
  ReleaseEndSignals();
  return status;
}

}  // namespace quazmir
