// The window's own thread: it makes the SDL window and does everything SDL
// does with it (events, drawing, the title, full screen, the gamepads, the
// sound device), so the program's thread never waits for the display. The
// two meet here: the program's thread hands over pictures, titles and
// requests; the window's thread hands back the input it has seen.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/vga/shown_frame.h"
#include "window/gamepad_sdl.h"

namespace quazmir {

// The window's title when it has nothing more to say.
constexpr const char* kWindowTitle = "QUAZMIR";

// One piece of input for the program's thread: an SDL event (a key, its
// text, the quit request, a dropped file) or a control of a gamepad that
// went down or up.
struct WindowInput {
  SDL_Event event{};
  bool pad = false;
  PadChange change{};
  std::string dropped;  // the path of a dropped file (SDL_DROPFILE), SDL's copy freed
};

// A key going down or its text: what a closing key wait must not take from
// before it began.
bool IsKeyInput(const WindowInput& input);

class WindowThread {
 public:
  // Starts the thread, which opens SDL, the window, the gamepads and the
  // sound device. False, with the reason on standard error and the thread
  // ended, when there is no window; false with the thread stopped for good
  // when the display was lost while the window opened (DisplayLost).
  bool Start();
  // Closes everything on the window's thread and waits for it to end;
  // false when the display was lost first (the thread cannot end then).
  bool Stop();

  // From the program's thread. The picture is copied; it is drawn as soon
  // as the window's thread gets to it.
  void ShowPicture(const ShownFrame& frame);
  void SetTitle(const std::string& title);
  void ToggleFullscreen();
  // Full screen on or off, and out of it the picture at scale times its
  // size (none: as it is), as a cartridge's own settings ask.
  void SetWindowShape(bool fullscreen, std::optional<int> scale);
  // Drops the keys and texts SDL has seen but the program has not taken,
  // and returns once that is done.
  void DropKeys();
  // Moves the input seen so far to `into`; false when there was none.
  bool TakeInput(std::deque<WindowInput>& into);
  // Waits up to `longest` for input (or a lost display).
  void WaitForInput(std::chrono::milliseconds longest);
  // The connection to the display is gone: the window's thread has stopped
  // in Xlib's handler, and the program must end without it.
  static bool DisplayLost();
  // The X error the display reported when it was an error that ended the
  // window (another program destroyed it), 0 when the connection was lost.
  static int DisplayError();
  // Hands input over to the program's thread: on the window's thread, and
  // from a test standing in for it.
  void Forward(const WindowInput& input);

 private:
  void Run();
  bool Open();
  void Close();
  void Serve();
  void HandleEvent(const SDL_Event& event);
  bool CreateRenderer();
  void UpdateLayout();
  void ApplyShape(bool fullscreen, std::optional<int> scale);
  void DrawStrip();
  void UploadFrame();
  void Present();

  std::thread thread_;
  // Guards everything below it up to the window's own state.
  std::mutex lock_;
  std::condition_variable wake_;   // the window's thread: work or the end
  std::condition_variable input_;  // the program's thread: input or an answer
  bool opened_ = false;            // Open has finished ...
  bool openedWell_ = false;        // ... and made a window
  bool stopping_ = false;
  bool stopped_ = false;
  bool pictureWaiting_ = false;
  ShownFrame picture_;  // handed over, not yet drawn
  bool titleWaiting_ = false;
  std::string title_ = kWindowTitle;
  bool fullscreenWaiting_ = false;
  bool shapeWaiting_ = false;
  bool shapeFullscreen_ = false;
  std::optional<int> shapeScale_;
  bool dropWaiting_ = false;
  std::deque<WindowInput> inputs_;
  std::atomic<bool> inputWaiting_{false};

  // The window's own state, used on its thread alone.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  ShownFrame frame_;  // what the texture holds
  std::string shownTitle_ = kWindowTitle;
  // Whether the picture has the message strip below it, and the text the
  // strip's texture holds.
  bool strip_ = false;
  // The height the window was grown by for the strip, 0 when it was not.
  int grownBy_ = 0;
  SDL_Texture* stripTexture_ = nullptr;
  std::string stripText_;
};

}  // namespace quazmir
