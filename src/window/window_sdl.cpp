// The window front end: the shown picture in an SDL window, the keyboard
// from SDL events, real time for the clock and a real 60 Hz retrace. All of
// it runs on the program's own thread, from the platform's polling and
// waiting calls.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/headless/headless.h"
#include "platform/host/ascii.h"
#include "platform/host/clock.h"
#include "platform/host/frame_timing.h"
#include "platform/host/host.h"
#include "platform/host/host_folders.h"
#include "platform/host/machine_requests.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "platform/vga/shown_frame.h"
#include "window/gamepad_sdl.h"
#include "window/key_translation.h"
#include "window/sound_sdl.h"
#include "window/window.h"

namespace quazmir {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLogicalWidth = kScreenWidth;
constexpr int kLogicalHeight = kScreenHeight;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
// The display's refresh: one retrace every 1/60 s, lasting the last
// kRetraceFraction of the cycle (about a millisecond).
constexpr double kRefreshPeriod = 1.0 / 60.0;
constexpr double kRetraceFraction = 0.06;
constexpr double kRetraceLength = kRetraceFraction * kRefreshPeriod;
// Waits sleep, and spin only for this last part, which a sleep may overshoot.
constexpr auto kSpinLength = std::chrono::microseconds(200);
constexpr auto kLongestSleep = std::chrono::milliseconds(10);
constexpr const char* kTitle = "QUAZMIR";
constexpr const char* kClosingTitle = "QUAZMIR - press a key to close";
// How long the title shows a message (a screenshot's path, F11's state).
constexpr auto kMessageTime = std::chrono::seconds(2);
constexpr const char* kSoundOffTitle = "QUAZMIR - sound off";
constexpr const char* kSoundOnTitle = "QUAZMIR - sound on";
constexpr const char* kNoSoundTitle = "QUAZMIR - no sound device";
constexpr const char* kPausedTitle = "QUAZMIR - paused";
constexpr const char* kMessagePrefix = "QUAZMIR - ";
// Where no title bar shows (full screen, no window manager), the title's
// messages are drawn on a strip below the picture, one line of the text
// screen's glyphs, white on the black around the picture.
constexpr int kStripHeight = 24;
constexpr int kStripColumns = kLogicalWidth / 8;
constexpr int kGlyphTop = (kStripHeight - 16) / 2;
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

// Sleeps until `end`, spinning only through its last kSpinLength.
void SleepUntil(Clock::time_point end) {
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

// Xlib calls this when the display's connection is lost (the X server has
// gone), and ends the process once it returns. The scratch files are
// deleted first; nothing more of SDL or X may be used, so the process ends
// here at once, with the status of an end after an error.
int LoseDisplay(Display*) {
  RunCloseHandler();
  WriteErrorLine("the connection to the display is lost");
  _exit(kStatusEndedBySignal);
}

// SDL reaches the X server through Xlib, whose handler is one for the whole
// process; other video drivers keep their own way out.
void HookLostDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSetIOErrorHandler(LoseDisplay);
  }
}

// Whether SDL's OpenGL rasterizes on the processor (a virtual X server, a
// desktop without a graphics driver): drawing through it, its worker threads
// cost several times what SDL's own copy to the window does. Asked of a
// small hidden window before the real one is made, as a window once drawn
// through OpenGL keeps going through it.
bool OpenGlRasterizesOnProcessor() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return false;
  bool software = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe); context != nullptr) {
    // glGetString, looked up rather than linked: the window needs no GL of its own.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    const std::string text = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    for (const char* rasterizer : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
      if (text.find(rasterizer) != std::string::npos) software = true;
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return software;
}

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

  // After an end without a key wait: the last picture stays up, titled, until
  // a key is pressed or the window is closed.
  void HoldUntilKey();

 private:
  void SetBaseTitle(const char* title);
  void ShowTitle();
  void ShowTimedMessage(const std::string& message);
  void EndTimedMessage();
  void UpdateLayout();
  std::string StripMessage() const;
  void DrawStrip();
  double SecondsSinceOpen(Clock::time_point when) const;
  void AdvanceRetrace(double seconds);
  void Service(bool emulating = false);
  bool PictureDue(Clock::time_point now, bool emulating);
  void HandleEvents();
  void WaitForEvent(int milliseconds);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleKeyUp(const SDL_KeyboardEvent& key);
  bool HandleMachineKey(const SDL_KeyboardEvent& key);
  void TogglePause();
  void HandleText(const char* text);
  void ToggleFullscreen();
  void SaveScreenshot();
  bool CreateRenderer();
  void CaptureAndPresent();
  void UploadFrame();
  void Present();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  ShownFrame frame_;  // what the window shows now, as the texture holds it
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
  // Whether the picture has the message strip below it, and the text the
  // strip's texture holds.
  bool strip_ = false;
  // The height the window was grown by for the strip, 0 when it was not.
  int grownBy_ = 0;
  SDL_Texture* stripTexture_ = nullptr;
  std::string stripText_;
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

bool WindowHost::Open() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "quazmir: cannot start the display: " << SDL_GetError() << std::endl;
    return false;
  }
  // Without a desktop SDL falls back to a driver that shows nothing, and the
  // program would run on unseen; say so instead, unless that driver was asked
  // for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    std::cerr << "quazmir: no desktop to open the window on (DISPLAY or WAYLAND_DISPLAY is not "
                 "set); quazmir-headless runs without one"
              << std::endl;
    SDL_Quit();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A renderer asked for by name (SDL_RENDER_DRIVER) is taken as it is.
  // Then SDL's own drawing, into a window surface of X's shared memory
  // rather than one SDL keeps as an OpenGL texture.
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr && OpenGlRasterizesOnProcessor()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Twice the size when the desktop has room for it.
  int scale = 1;
  SDL_Rect desktop;
  if (SDL_GetDisplayUsableBounds(0, &desktop) == 0 && desktop.w >= 2 * kLogicalWidth &&
      desktop.h >= 2 * kLogicalHeight) {
    scale = 2;
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    std::cerr << "quazmir: cannot open the window: " << SDL_GetError() << std::endl;
    SDL_Quit();
    return false;
  }
  if (!CreateRenderer()) {
    std::cerr << "quazmir: cannot draw in the window: " << SDL_GetError() << std::endl;
    Close();
    return false;
  }
  HookLostDisplay(window_);
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  UpdateLayout();
  // Without a title bar the window grows by the strip, so the picture keeps
  // its size.
  if (strip_) {
    grownBy_ = kStripHeight * scale;
    SDL_SetWindowSize(window_, kLogicalWidth * scale, kLogicalHeight * scale + grownBy_);
  }
  retraceSchedule_.Start(retraceStart_);
  SDL_StartTextInput();
  // Without game-controller support the window runs with the keyboard only.
  if (!OpenGamepads()) {
    std::cerr << "quazmir: no gamepads: " << SDL_GetError() << std::endl;
  }
  OpenWindowSound();
  Present();
  return true;
}

// Presentation never waits for the display's retrace: the frame schedule
// paces the frames, and a wait here would come on top of it.
bool WindowHost::CreateRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

void WindowHost::Close() {
  CloseWindowSound();
  CloseGamepads();
  SDL_StopTextInput();
  if (stripTexture_ != nullptr) SDL_DestroyTexture(stripTexture_);
  stripTexture_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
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
  if (PictureDue(now, emulating)) CaptureAndPresent();
}

void WindowHost::SetBaseTitle(const char* title) {
  baseTitle_ = title;
  if (!titleTimed_) ShowTitle();
}

void WindowHost::ShowTitle() {
  if (window_ == nullptr) return;
  SDL_SetWindowTitle(window_, baseTitle_);
  if (strip_) Present();
}

// A message in the title (and on the strip) for two seconds; then the title
// goes back to what it was.
void WindowHost::ShowTimedMessage(const std::string& message) {
  title_ = message;
  SDL_SetWindowTitle(window_, title_.c_str());
  titleUntil_ = Clock::now() + kMessageTime;
  titleTimed_ = true;
  if (strip_) Present();
}

void WindowHost::EndTimedMessage() {
  titleTimed_ = false;
  ShowTitle();
}

// The strip is there whenever no title bar shows: in full screen, and where
// the window manager reports no frame above the window (or there is none).
// A system that cannot report the frame is taken to show a title bar.
void WindowHost::UpdateLayout() {
  bool titleBar = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  int top = 0;
  if (titleBar && SDL_GetWindowBordersSize(window_, &top, nullptr, nullptr, nullptr) == 0) {
    titleBar = top > 0;
  }
  if (strip_ == !titleBar) return;
  strip_ = !titleBar;
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight + (strip_ ? kStripHeight : 0));
  // A window manager that puts its frame around the window only after it
  // opened: the window gives back the room it took for the strip.
  if (!strip_ && grownBy_ > 0 &&
      (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_SetWindowSize(window_, width, height - grownBy_);
    grownBy_ = 0;
  }
}

// What the title says besides its plain name: a timed message, or the
// closing key wait's.
std::string WindowHost::StripMessage() const {
  if (titleTimed_) return title_;
  return std::string(baseTitle_) == kTitle ? std::string() : std::string(baseTitle_);
}

// The message, centred; one longer than the strip keeps its end.
void WindowHost::DrawStrip() {
  std::string text = StripMessage();
  if (text.empty()) return;
  if (static_cast<int>(text.size()) > kStripColumns) {
    text = "..." + text.substr(text.size() - (kStripColumns - 3));
  }
  if (stripTexture_ == nullptr || text != stripText_) {
    if (stripTexture_ == nullptr) {
      stripTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, kLogicalWidth, kStripHeight);
      if (stripTexture_ == nullptr) return;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(kLogicalWidth) * kStripHeight * 3, 0);
    const int left = (kLogicalWidth - 8 * static_cast<int>(text.size())) / 2;
    for (size_t column = 0; column < text.size(); ++column) {
      const uint8_t* glyph = BuiltinGlyph(static_cast<uint8_t>(text[column]));
      for (int row = 0; row < 16; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          if ((glyph[row] & (0x80 >> bit)) == 0) continue;
          const size_t x = static_cast<size_t>(left) + 8 * column + static_cast<size_t>(bit);
          const size_t at = ((static_cast<size_t>(kGlyphTop + row)) * kLogicalWidth + x) * 3;
          rgb[at] = rgb[at + 1] = rgb[at + 2] = 255;
        }
      }
    }
    SDL_UpdateTexture(stripTexture_, nullptr, rgb.data(), kLogicalWidth * 3);
    stripText_ = text;
  }
  const SDL_Rect place{0, kLogicalHeight, kLogicalWidth, kStripHeight};
  SDL_RenderCopy(renderer_, stripTexture_, nullptr, &place);
}

// A signal that has come ends the program at the next look at the events.
void WindowHost::HandleEvents() {
  EndIfSignalled();
  lastEvents_ = Clock::now();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

void WindowHost::WaitForEvent(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, milliseconds)) HandleEvent(event);
  Service();
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // The program's clean-up runs, then it ends at once: no key is awaited.
      RunCloseHandler();
      EndProgram(0);
      break;
    case SDL_WINDOWEVENT:
      UpdateLayout();  // a window manager may have framed the window since
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Present();
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device: they are made and filled
      // again (the strip's when it is next drawn).
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      if (stripTexture_ != nullptr) SDL_DestroyTexture(stripTexture_);
      stripTexture_ = nullptr;
      stripText_.clear();
      [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET:
      UploadFrame();
      Present();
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
    default:
      HandleGamepadEvent(event);
      break;
  }
}

void WindowHost::HandleKey(const SDL_KeyboardEvent& key) {
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)) {
    if (key.repeat == 0) ToggleFullscreen();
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
  if (HandleMachineKey(key)) return;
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
// resets and Pause pauses: the front end's keys, like F11 and F12, never put
// into the keyboard buffer. Elsewhere (the debugger's watch slots) and with
// Alt or Ctrl they are the program's keys.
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

void WindowHost::TogglePause() {
  paused_ = !paused_;
  SetBaseTitle(paused_ ? kPausedTitle : kTitle);
}

void WindowHost::HandleKeyUp(const SDL_KeyboardEvent& key) {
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

void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateLayout();
  Present();
}

// Saves the shown picture as the first free quazmir-NNNN.png, prints its
// path and shows it in the title for a moment; a picture that cannot be
// written whole leaves nothing, and the reason shows the same way, on
// standard error and in the title.
void WindowHost::SaveScreenshot() {
  const std::string folder = ScreenshotFolder();
  MakeDirectories(folder);
  std::string reason = "there is no picture";
  const std::vector<uint8_t> png = EncodePng(CaptureShownPicture());
  const std::string path =
      png.empty() ? std::string() : WriteNumberedFile(folder, "quazmir-", ".png", png, reason);
  if (path.empty()) {
    std::cerr << "quazmir: cannot save a screenshot in " << folder << ": " << reason << std::endl;
    ShowTimedMessage("QUAZMIR cannot save a screenshot in " + folder + ": " + reason);
  } else {
    std::cout << path << std::endl;
    ShowTimedMessage(path);
  }
}

// Nothing is converted, uploaded or presented when the picture is the same.
void WindowHost::CaptureAndPresent() {
  if (!frame_.Update()) return;
  UploadFrame();
  Present();
}

void WindowHost::UploadFrame() {
  if (frame_.Width() <= 0 || frame_.Height() <= 0) return;
  if (texture_ == nullptr || textureWidth_ != frame_.Width() || textureHeight_ != frame_.Height()) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // The frame's pixels read the same as ARGB or as XRGB; a texture in the
    // window's own format is copied to it without a conversion.
    const Uint32 format = SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888
                              ? SDL_PIXELFORMAT_RGB888
                              : SDL_PIXELFORMAT_ARGB8888;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame_.Width(),
                                 frame_.Height());
    textureWidth_ = frame_.Width();
    textureHeight_ = frame_.Height();
  }
  if (texture_ == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  frame_.Convert(static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
  SDL_UnlockTexture(texture_);
}

void WindowHost::Present() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The 640x400 text screen fills the same 4:3 picture as the others.
  const SDL_Rect picture{0, 0, kLogicalWidth, kLogicalHeight};
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  if (strip_) DrawStrip();
  SDL_RenderPresent(renderer_);
}

void WindowHost::PollKeyboard(bool waiting) {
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
// is shown at its retrace), then spins through the last fraction.
void WindowHost::WaitUntilClock(double target) {
  const double seconds = target - SecondsSinceMidnight();
  if (seconds <= 0) return;
  // Measured on the steady clock, so midnight passing changes nothing.
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  const Clock::time_point start = Clock::now();
  for (;;) {
    Service();
    const Clock::time_point now = Clock::now();
    if (end - now <= kSpinLength + kLongestSleep) break;
    std::this_thread::sleep_for(kLongestSleep);
  }
  SleepUntil(end);
  NoteWaitedSeconds(std::chrono::duration<double>(Clock::now() - start).count());
}

void WindowHost::HoldUntilKey() {
  CaptureAndPresent();
  SetBaseTitle(kClosingTitle);
  // Keys pressed before the end was reached are not the answer to it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  for (;;) {
    if (!EndSignalName().empty()) return;
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, kWaitSleepMilliseconds)) {
      if (titleTimed_ && Clock::now() >= titleUntil_) EndTimedMessage();
      continue;
    }
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_WINDOWEVENT:
        UpdateLayout();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Present();
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F12 || (alt && key == SDLK_RETURN)) {
          HandleKey(event.key);  // the screenshot and full-screen keys still work
          break;
        }
        // A modifier alone is no key press.
        if (IsModifierKey(event.key.keysym)) break;
        return;
      }
      default:
        break;
    }
  }
}

}  // namespace

std::string ScreenshotFolder() { return DataFolder() + "/screenshots"; }

int RunWindow(ProgramMain program) {
  StartFrameTiming();
  WindowHost host;
  if (!host.Open()) return 1;
  SetHost(&host);
  // SIGINT and SIGTERM come as SDL's quit event. A lost display's socket
  // must not end the process by SIGPIPE before the clean-up has run.
  CatchEndSignals(EndSignals::HangUpAndQuit);
  std::signal(SIGPIPE, SIG_IGN);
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
