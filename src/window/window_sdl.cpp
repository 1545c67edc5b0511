// The window front end: the shown picture in an SDL window, the keyboard
// from SDL events, real time for the clock and a real 60 Hz retrace. The
// host below runs on the program's own thread, from the platform's polling
// and waiting calls; SDL itself runs on the window's thread
// (window_thread.h), which the host hands pictures and titles to and takes
// the input from.
#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/headless/headless.h"
#include "platform/host/ascii.h"
#include "platform/host/clock.h"
#include "platform/host/dropped_files.h"
#include "platform/host/frame_timing.h"
#include "platform/host/host.h"
#include "platform/host/host_folders.h"
#include "platform/host/machine_requests.h"
#include "platform/host/play_speed.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "platform/vga/shown_frame.h"
#include "window/gamepad_sdl.h"
#include "window/key_translation.h"
#include "window/picture_switch.h"
#include "window/play_keys.h"
#include "window/player_keys.h"
#include "window/settings.h"
#include "window/sound_sdl.h"
#include "window/strip_messages.h"
#include "window/thread_priority.h"
#include "window/volume.h"
#include "window/window.h"
#include "window/window_thread.h"

namespace quazmir {

namespace {

using Clock = std::chrono::steady_clock;

// The display's refresh: one retrace every 1/60 s, lasting the last
// kRetraceFraction of the cycle (about a millisecond).
constexpr double kRefreshPeriod = 1.0 / 60.0;
constexpr double kRetraceFraction = 0.06;
constexpr double kRetraceLength = kRetraceFraction * kRefreshPeriod;
// Waits sleep, and spin only for this last part, which a sleep may overshoot.
constexpr auto kSpinLength = std::chrono::microseconds(200);
constexpr auto kLongestSleep = std::chrono::milliseconds(10);
// A wait's steps of kLongestSleep stop this far before its end, so that a
// step that wakes late still leaves the last sleep before the end.
constexpr auto kStepMargin = std::chrono::milliseconds(2);
constexpr const char* kTitle = kWindowTitle;
constexpr const char* kClosingTitle = "QUAZMIR - press a key to close";
// How long the title shows a message (a screenshot's path, F11's state).
constexpr auto kMessageTime = std::chrono::seconds(2);
constexpr const char* kSoundOffTitle = "QUAZMIR - sound off";
constexpr const char* kSoundOnTitle = "QUAZMIR - sound on";
constexpr const char* kNoSoundTitle = "QUAZMIR - no sound device";
// The screenshots' folder, inside the data folder.
constexpr const char* kScreenshotFolderName = "screenshots";
constexpr const char* kPausedTitle = "QUAZMIR - paused";
constexpr const char* kMessagePrefix = "QUAZMIR - ";
constexpr const char* kDropIgnored = "a cartridge is taken only on the title or controls screen";
// Empty key polls in a row, with no emulation work between them, before
// the program counts as waiting in a busy loop and is slowed down.
constexpr int kIdlePollsBeforeSleep = 50;
// Status reads in a row before a retrace wait sleeps instead of spinning.
constexpr int kSpinReadsBeforeSleep = 16;
constexpr int kIdleSleepMilliseconds = 1;
constexpr int kWaitSleepMilliseconds = 10;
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

double SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

[[noreturn]] void EndWithoutDisplay();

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
  ShownFrame frame_;                // the picture last handed to the window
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

// The window closed: the program's clean-up, then its end.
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

// Events, and a new picture when one is due.
void WindowHost::Service(bool emulating) {
  HandleEvents();
  const Clock::time_point now = Clock::now();
  if (titleTimed_ && now >= titleUntil_) EndTimedMessage();
  if (!titleTimed_) ShowNextNotice();
  if (PictureDue(now, emulating)) CaptureAndPresent();
}

void WindowHost::SetBaseTitle(const char* title) {
  baseTitle_ = title;
  if (!titleTimed_) ShowTitle();
}

void WindowHost::ShowTitle() { window_.SetTitle(baseTitle_); }

// A message in the title (and on the strip) for two seconds, a notice for
// five; then the title goes back to what it was.
void WindowHost::ShowTimedMessage(const std::string& message, Clock::duration time) {
  title_ = message;
  window_.SetTitle(title_);
  titleUntil_ = Clock::now() + time;
  titleTimed_ = true;
}

void WindowHost::ShowNextNotice() {
  if (std::string notice; TakeNotice(notice))
    ShowTimedMessage(kMessagePrefix + notice, kNoticeTime);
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

void WindowHost::EndTimedMessage() {
  titleTimed_ = false;
  ShowTitle();
}

// A signal that has come ends the program at the next look at the events.
// So does a lost display.
void WindowHost::HandleEvents() {
  EndIfSignalled();
  if (WindowThread::DisplayLost()) EndWithoutDisplay();
  lastEvents_ = Clock::now();
  window_.TakeInput(inputs_);
  while (!inputs_.empty()) {
    const WindowInput input = inputs_.front();
    inputs_.pop_front();
    HandleInput(input);
  }
}

void WindowHost::WaitForEvent(int milliseconds) {
  if (inputs_.empty()) window_.WaitForInput(std::chrono::milliseconds(milliseconds));
  Service();
}

void WindowHost::HandleInput(const WindowInput& input) {
  if (input.pad) {
    ApplyPadChange(input.change);
    return;
  }
  const SDL_Event& event = input.event;
  switch (event.type) {
    case SDL_QUIT:
      // The program's clean-up runs, then it ends: no key is awaited. A
      // save or load asked for comes first, at the frame end, which a pause
      // no longer holds back.
      paused_ = false;
      EndAfterRequests(CloseAndEnd);
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_KEYUP:
      HandleKeyUp(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_DROPFILE:
      // Taken where a cartridge's name is, and turned away with a note
      // elsewhere (during play, in the set-up, in the debugger).
      if (DroppedFilesAccepted()) {
        DropFile(input.dropped);
      } else {
        ShowMessage(kDropIgnored);
      }
      break;
    default:
      break;
  }
}

void WindowHost::HandleKey(const SDL_KeyboardEvent& key) {
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)) {
    if (key.repeat == 0) window_.ToggleFullscreen();
    return;
  }
  if (key.keysym.sym == SDLK_F12) {
    if (key.repeat == 0) SaveScreenshot();
    return;
  }
  if (key.keysym.sym == SDLK_F11) {
    if (key.repeat != 0) return;
    if (!WindowSoundOpen()) {
      ShowTimedMessage(kNoSoundTitle);
    } else {
      ShowTimedMessage(ToggleWindowSound() ? kSoundOnTitle : kSoundOffTitle);
    }
    return;
  }
  if (HandleHeldPlayKey(key, true) || HandleMachineKey(key) || HandlePlayerKey(key)) return;
  // On the console picture a held joypad key holds its button on every
  // frame by itself, so the system's repeat of it is dropped there.
  droppedText_ = 0;
  if (const std::string held = HeldKeyText(key.keysym); !held.empty()) {
    if (key.repeat == 0) {
      HoldKey(held);
    } else if (ConsolePictureShown() && IsJoypadKey(held)) {
      if (held.size() == 1) droppedText_ = held[0];
      return;
    }
  }
  if (const uint8_t scanCode = ExtendedScanCode(key.keysym); scanCode != 0) {
    PushKey(ExtendedKey(scanCode));
  } else if (const char character = ControlCharacter(key.keysym); character != 0) {
    PushKey(std::string(1, character));
  }
}

// On the console picture F5 saves, F7 loads, F6 picks the next slot, F3
// resets, Pause pauses, F9 switches the picture and - and = step the volume:
// the front end's keys, like F11 and F12, never put into the keyboard
// buffer. Elsewhere (the debugger's watch slots, a typed name) and with Alt
// or Ctrl they are the program's keys.
bool WindowHost::HandleMachineKey(const SDL_KeyboardEvent& key) {
  if (!MachineKeysOpen() || (key.keysym.mod & (KMOD_ALT | KMOD_CTRL)) != 0) return false;
  MachineAction action = MachineAction::Save;
  switch (key.keysym.sym) {
    case SDLK_PAUSE:
      if (key.repeat == 0) TogglePause();
      return true;
    case SDLK_F6:
      if (key.repeat == 0) ShowMessage("slot " + std::to_string(NextSlot()));
      return true;
    case SDLK_F9:
      if (key.repeat == 0) SwitchPictureKey();
      return true;
    case SDLK_MINUS:
    case SDLK_EQUALS:
      // Their text input, which follows, is no key of the game's.
      droppedText_ = TextOfKey(key.keysym.sym);
      if (key.repeat == 0) ShowMessage(StepVolume(key.keysym.sym == SDLK_MINUS ? -1 : 1));
      return true;
    case SDLK_F5:
      action = MachineAction::Save;
      break;
    case SDLK_F7:
      action = MachineAction::Load;
      break;
    case SDLK_F3:
      action = MachineAction::Reset;
      break;
    default:
      return false;
  }
  // Carried out at the next frame end (after the pause, while paused).
  if (key.repeat == 0) RequestMachine(MachineRequest{action, CurrentSlot(), {}});
  return true;
}

// A key the player's settings give a joypad button, on the console picture.
bool WindowHost::HandlePlayerKey(const SDL_KeyboardEvent& key) {
  if (!PlayerKeyDown(key.keysym, key.repeat != 0)) return false;
  droppedText_ = TextOfKey(key.keysym.sym);
  return true;
}

// Fast-forward and rewind show in the title (and on the strip) while held.
// The backquote's text, which follows its key, is dropped with it.
bool WindowHost::HandleHeldPlayKey(const SDL_KeyboardEvent& key, bool down) {
  const PlayKeyOutcome outcome = HandlePlayKey(key, down);
  if (outcome.taken && down && key.keysym.sym == SDLK_BACKQUOTE) droppedText_ = '`';
  if (outcome.changed) {
    SetBaseTitle(outcome.title != nullptr ? outcome.title : paused_ ? kPausedTitle : kTitle);
  }
  return outcome.taken;
}

void WindowHost::TogglePause() {
  paused_ = !paused_;
  SetBaseTitle(paused_ ? kPausedTitle : kTitle);
}

void WindowHost::HandleKeyUp(const SDL_KeyboardEvent& key) {
  if (HandleHeldPlayKey(key, false)) return;
  if (PlayerKeyUp(key.keysym)) return;
  if (const std::string held = HeldKeyText(key.keysym); !held.empty()) ReleaseKey(held);
}

// Printable keys arrive as text; characters outside ASCII have no key of
// their own on the program's keyboard and are dropped.
void WindowHost::HandleText(const char* text) {
  const char dropped = droppedText_;
  droppedText_ = 0;
  if (dropped != 0 && text[0] != '\0' && text[1] == '\0') {
    if (UpperAscii(text[0]) == dropped) return;  // the repeat of a held joypad key
  }
  for (const char* at = text; *at != '\0'; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c >= 32 && c < 127) PushKey(std::string(1, static_cast<char>(c)));
  }
}

// Saves the shown picture as the first free quazmir-NNNN.png, prints its
// path and shows it in the title for a moment; a picture that cannot be
// written whole leaves nothing, and the reason shows the same way, on
// standard error and in the title.
void WindowHost::SaveScreenshot() {
  const std::string folder = ScreenshotFolder();
  std::string reason;
  // The folder is made and opened below the data folder, never through a
  // link: one planted there is refused, not written into.
  const OwnFolder shots = OpenFolderBelow(DataFolder(), kScreenshotFolderName, true, reason);
  const std::vector<uint8_t> png =
      shots.valid() ? EncodePng(CaptureShownPicture()) : std::vector<uint8_t>();
  if (shots.valid() && png.empty()) reason = "there is no picture";
  const std::string path = png.empty()
                               ? std::string()
                               : WriteNumberedFile(shots, folder, "quazmir-", ".png", png, reason);
  if (path.empty()) {
    std::cerr << "quazmir: cannot save a screenshot in " << folder << ": " << reason << std::endl;
    ShowTimedMessage("QUAZMIR cannot save a screenshot in " + folder + ": " + reason);
  } else {
    std::cout << path << std::endl;
    ShowTimedMessage(path);
  }
}

// Nothing is handed over, converted or presented when the picture is the same.
void WindowHost::CaptureAndPresent() {
  if (frame_.Update()) window_.ShowPicture(frame_);
}

// Keys pressed so far are not the answer to what comes next.
void WindowHost::DropKeys() {
  window_.DropKeys();
  window_.TakeInput(inputs_);
  std::erase_if(inputs_, IsKeyInput);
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

}  // namespace

std::string ScreenshotFolder() { return DataFolder() + "/" + kScreenshotFolderName; }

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
