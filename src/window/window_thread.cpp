// The window's thread: SDL's window, renderer, events, gamepads and sound
// device, made and used on this thread alone.
#include "window/window_thread.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <iostream>
#include <utility>
#include <vector>

#include "platform/vga/display.h"
#include "window/settings.h"
#include "window/sound_sdl.h"
#include "window/thread_priority.h"

namespace quazmir {

namespace {

constexpr int kLogicalWidth = kScreenWidth;
constexpr int kLogicalHeight = kScreenHeight;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
// Where no title bar shows (full screen, no window manager), the title's
// messages are drawn on a strip below the picture, one line of the text
// screen's glyphs, white on the black around the picture.
constexpr int kStripHeight = 24;
constexpr int kStripColumns = kLogicalWidth / 8;
constexpr int kGlyphTop = (kStripHeight - 16) / 2;
// How often the window's thread looks at SDL's events when nothing else
// wakes it: a key reaches the program at most this much later.
constexpr auto kEventInterval = std::chrono::milliseconds(4);
// How long the program's thread waits for the window's thread to answer
// before it looks again whether the display is still there.
constexpr auto kAnswerInterval = std::chrono::milliseconds(10);

std::atomic<bool> displayLost{false};
std::atomic<int> displayError{0};  // the X error that ended the window, or 0

// Xlib calls this on the window's thread when the display's connection is
// lost (the X server has gone), and ends the process once it returns. The
// program's thread has the files to clean up, so this thread tells it and
// stays here: nothing more of SDL or X may be used.
int LoseDisplay(Display*) {
  displayLost = true;
  for (;;) pause();
}

// Xlib calls this for an error the X server reports (another program has
// destroyed the window, say). Without it Xlib would end the process from
// this thread, with the program's files open on the other; SDL sets
// handlers of its own around the calls whose errors it expects. The
// window is gone with the error, so it ends the program as a lost display.
int RefuseDisplay(Display*, XErrorEvent* error) {
  displayError = error->error_code != 0 ? error->error_code : -1;
  displayLost = true;
  for (;;) pause();
}

// SDL reaches the X server through Xlib, whose handlers are one for the
// whole process; other video drivers keep their own way out.
void HookLostDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSetIOErrorHandler(LoseDisplay);
    XSetErrorHandler(RefuseDisplay);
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

}  // namespace

bool IsKeyInput(const WindowInput& input) {
  return !input.pad && (input.event.type == SDL_KEYDOWN || input.event.type == SDL_TEXTINPUT);
}

bool WindowThread::DisplayLost() { return displayLost; }

int WindowThread::DisplayError() { return displayError; }

// The thread that starts the window is the program's, which runs the
// emulation: it is raised as the window's thread is.
bool WindowThread::Start() {
  RaiseThisThread();
  thread_ = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> hold(lock_);
  while (!opened_) {
    if (displayLost) return false;
    input_.wait_for(hold, kAnswerInterval);
  }
  if (openedWell_) return true;
  hold.unlock();
  thread_.join();
  return false;
}

bool WindowThread::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  {
    std::unique_lock<std::mutex> hold(lock_);
    while (!stopped_) {
      if (displayLost) return false;
      input_.wait_for(hold, kAnswerInterval);
    }
  }
  thread_.join();
  return true;
}

void WindowThread::ShowPicture(const ShownFrame& frame) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    picture_.CopyPicture(frame);
    pictureWaiting_ = true;
  }
  wake_.notify_all();
}

void WindowThread::SetTitle(const std::string& title) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (title == title_ && !titleWaiting_) return;
    title_ = title;
    titleWaiting_ = true;
  }
  wake_.notify_all();
}

void WindowThread::ToggleFullscreen() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    fullscreenWaiting_ = true;
  }
  wake_.notify_all();
}

void WindowThread::SetWindowShape(bool fullscreen, std::optional<int> scale) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    shapeWaiting_ = true;
    shapeFullscreen_ = fullscreen;
    shapeScale_ = scale;
  }
  wake_.notify_all();
}

void WindowThread::DropKeys() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    dropWaiting_ = true;
  }
  wake_.notify_all();
  std::unique_lock<std::mutex> hold(lock_);
  while (dropWaiting_ && !stopped_ && !displayLost) input_.wait_for(hold, kAnswerInterval);
}

bool WindowThread::TakeInput(std::deque<WindowInput>& into) {
  if (!inputWaiting_.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  const bool any = !inputs_.empty();
  for (WindowInput& input : inputs_) into.push_back(input);
  inputs_.clear();
  inputWaiting_.store(false, std::memory_order_release);
  return any;
}

void WindowThread::WaitForInput(std::chrono::milliseconds longest) {
  std::unique_lock<std::mutex> hold(lock_);
  input_.wait_for(hold, longest, [this] { return !inputs_.empty() || displayLost; });
}

void WindowThread::Forward(const WindowInput& input) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    inputs_.push_back(input);
    inputWaiting_.store(true, std::memory_order_release);
  }
  input_.notify_all();
}

void WindowThread::Run() {
  RaiseThisThread();
  const bool well = Open();
  {
    std::lock_guard<std::mutex> hold(lock_);
    opened_ = true;
    openedWell_ = well;
  }
  input_.notify_all();
  if (!well) return;
  Serve();
  Close();
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  input_.notify_all();
}

// Until Stop: SDL's events every kEventInterval, and whatever the program's
// thread has handed over as soon as it has.
void WindowThread::Serve() {
  for (;;) {
    bool picture = false;
    bool title = false;
    bool fullscreen = false;
    bool drop = false;
    bool shape = false;
    bool shapeFullscreen = false;
    std::optional<int> shapeScale;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait_for(hold, kEventInterval, [this] {
        return pictureWaiting_ || titleWaiting_ || fullscreenWaiting_ || dropWaiting_ ||
               shapeWaiting_ || stopping_;
      });
      if (stopping_) return;
      if (pictureWaiting_) std::swap(frame_, picture_);
      if (titleWaiting_) shownTitle_ = title_;
      picture = std::exchange(pictureWaiting_, false);
      title = std::exchange(titleWaiting_, false);
      fullscreen = std::exchange(fullscreenWaiting_, false);
      drop = dropWaiting_;
      shape = std::exchange(shapeWaiting_, false);
      shapeFullscreen = shapeFullscreen_;
      shapeScale = shapeScale_;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (drop) {
      // Keys pressed before now, in SDL's queue or handed over, are gone.
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
      {
        std::lock_guard<std::mutex> hold(lock_);
        std::erase_if(inputs_, IsKeyInput);
        dropWaiting_ = false;
      }
      input_.notify_all();
    }
    bool present = picture;
    if (fullscreen) {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      UpdateLayout();
      present = true;
    }
    if (shape) {
      ApplyShape(shapeFullscreen, shapeScale);
      present = true;
    }
    if (title) {
      SDL_SetWindowTitle(window_, shownTitle_.c_str());
      present = present || strip_;
    }
    if (picture) UploadFrame();
    if (present) Present();
  }
}

bool WindowThread::Open() {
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
  // The settings' size, else twice the size when the desktop has room for it.
  int scale = 1;
  SDL_Rect desktop{};
  const bool knowsDesktop = SDL_GetDisplayUsableBounds(0, &desktop) == 0;
  if (playerSettings.now.scale) {
    scale = *playerSettings.now.scale;
  } else if (knowsDesktop && desktop.w >= 2 * kLogicalWidth && desktop.h >= 2 * kLogicalHeight) {
    scale = 2;
  }
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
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
  if (playerSettings.now.fullscreen)
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateLayout();
  // Without a title bar the window grows by the strip, so the picture keeps
  // its size; centred again, and at single size when twice the size and
  // the strip would not fit the screen together (unless the settings
  // asked for the size).
  if (strip_ && !playerSettings.now.fullscreen) {
    if (!playerSettings.now.scale && scale == 2 &&
        2 * (kLogicalHeight + kStripHeight) > desktop.h) {
      scale = 1;
    }
    grownBy_ = kStripHeight * scale;
    SDL_SetWindowSize(window_, kLogicalWidth * scale, kLogicalHeight * scale + grownBy_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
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
bool WindowThread::CreateRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

void WindowThread::Close() {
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

void WindowThread::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      Forward(WindowInput{event, false, {}, {}});
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        WindowInput input{event, false, {}, event.drop.file};
        input.event.drop.file = nullptr;
        SDL_free(event.drop.file);
        Forward(input);
      }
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
    default: {
      std::vector<PadChange> changes;
      HandleGamepadEvent(event, changes);
      for (const PadChange& change : changes) Forward(WindowInput{{}, true, change, {}});
      break;
    }
  }
}

void WindowThread::ApplyShape(bool fullscreen, std::optional<int> scale) {
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  UpdateLayout();
  if (fullscreen || !scale) return;
  // The strip, where it shows, keeps its place below the picture.
  grownBy_ = strip_ ? kStripHeight * *scale : 0;
  SDL_SetWindowSize(window_, kLogicalWidth * *scale, kLogicalHeight * *scale + grownBy_);
}

// The strip is there whenever no title bar shows: in full screen, and where
// the window manager reports no frame above the window (or there is none).
// A system that cannot report the frame is taken to show a title bar.
void WindowThread::UpdateLayout() {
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

// What the title says besides its plain name (a timed message, the closing
// key wait's), centred; one longer than the strip keeps its end.
void WindowThread::DrawStrip() {
  std::string text = shownTitle_ == kWindowTitle ? std::string() : shownTitle_;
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

void WindowThread::UploadFrame() {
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

void WindowThread::Present() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The 640x400 text screen fills the same 4:3 picture as the others.
  const SDL_Rect picture{0, 0, kLogicalWidth, kLogicalHeight};
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  if (strip_) DrawStrip();
  SDL_RenderPresent(renderer_);
}

}  // namespace quazmir
