// The window host's input: the window's events taken from its thread, the
// keys turned into the program's keys or joypad buttons, and the front
// end's own keys (full screen, the screenshot, the sound).
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/host/ascii.h"
#include "platform/host/dropped_files.h"
#include "platform/host/machine_requests.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "window/gamepad_sdl.h"
#include "window/key_translation.h"
#include "window/play_keys.h"
#include "window/player_keys.h"
#include "window/sound_sdl.h"
#include "window/window_host.h"

namespace quazmir {

namespace {

constexpr const char* kSoundOffTitle = "QUAZMIR - sound off";
constexpr const char* kSoundOnTitle = "QUAZMIR - sound on";
constexpr const char* kNoSoundTitle = "QUAZMIR - no sound device";
constexpr const char* kDropIgnored = "a cartridge is taken only on the title or controls screen";

}  // namespace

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

// Only takes the input from the window's thread: nothing it asks for runs
// here, inside a memory access. A lost display too is met at the next
// handling of the events; its thread is not asked for input then.
void WindowHost::CollectEvents() {
  lastEvents_ = Clock::now();
  if (!WindowThread::DisplayLost()) window_.TakeInput(inputs_);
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
  // frame by itself, so the system's repeat of it is dropped there. The
  // button is looked up once, as the key goes down, and crosses as a button.
  droppedText_ = 0;
  if (const std::string held = HeldKeyText(key.keysym); !held.empty()) {
    const auto down = joypadKeysDown_.find(held);
    if (key.repeat == 0 && down == joypadKeysDown_.end()) {
      if (const JoypadButton button = JoypadButtonOfKey(held); button.pad != 0) {
        HoldButton(button);
        joypadKeysDown_.emplace(held, button);
      }
    } else if (key.repeat != 0 && down != joypadKeysDown_.end() && ConsolePictureShown()) {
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

void WindowHost::HandleKeyUp(const SDL_KeyboardEvent& key) {
  if (HandleHeldPlayKey(key, false)) return;
  if (PlayerKeyUp(key.keysym)) return;
  const auto down = joypadKeysDown_.find(HeldKeyText(key.keysym));
  if (down == joypadKeysDown_.end()) return;
  ReleaseButton(down->second);
  joypadKeysDown_.erase(down);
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

// Keys pressed so far are not the answer to what comes next.
void WindowHost::DropKeys() {
  window_.DropKeys();
  window_.TakeInput(inputs_);
  std::erase_if(inputs_, IsKeyInput);
}

}  // namespace quazmir
