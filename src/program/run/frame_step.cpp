// The frame step: at every frame end the held joypad keys hold their
// buttons and one key pressed becomes a joypad button or a function, the
// picture is drawn and shown, and the frame rate written.
#include "program/run/frame_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/renderer.h"
#include "machine/picture/true_picture.h"
#include "platform/host/ascii.h"
#include "platform/host/clock.h"
#include "platform/host/machine_requests.h"
#include "platform/host/play_speed.h"
#include "platform/keyboard/keyboard.h"
#include "program/debugger/debugger.h"
#include "program/joypad_keys.h"
#include "program/program_state.h"
#include "program/shutdown.h"
#include "toolkit/fonts.h"

namespace quazmir {

float frameRate;
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetFrameStep);

namespace {

// The console shows 60 frames a second; a faster host waits for the rest.
// The console's own frame, with the console option, is a little shorter.
constexpr double kFramePeriod = 1.0 / kFramesPerSecond;
constexpr double kConsoleFramePeriod = 1.0 / kConsoleFramesPerSecond;

// When each console frame is due to be shown, at the console's pace and
// while fast-forward is held.
FrameSchedule frameSchedule(kFramePeriod);
FrameSchedule fastSchedule(kFramePeriod / kFastForwardTimes);

constexpr int16_t kRateColour = kRateText;
constexpr int16_t kRateShadowColour = kRateShadow;
constexpr int16_t kWarningColour = kFillRed;

enum class KeyAction { None, Joypad, Escape, Debugger, ToggleFrameRate };

struct KeyBinding {
  bool extended;  // a zero character, then this code
  char code;
  KeyAction action;
};

// The frame step's keys besides the joypads'.
constexpr KeyBinding kFunctionKeys[] = {
    {false, kKeyEscape, KeyAction::Escape},                              // Esc
    {true, static_cast<char>(kScanF1), KeyAction::Debugger},             // F1
    {true, static_cast<char>(kScanF1 + 1), KeyAction::ToggleFrameRate},  // F2
};

KeyAction ActionOf(const std::string& key) {
  if (key.empty()) return KeyAction::None;  // no key this frame
  for (const KeyBinding& binding : kFunctionKeys) {
    if (KeyMatches(key, binding.extended, binding.code)) return binding.action;
  }
  return FindJoypadKey(key) != nullptr ? KeyAction::Joypad : KeyAction::None;
}

void CarryOut(KeyAction action, const std::string& key) {
  switch (action) {
    case KeyAction::Joypad: {
      const JoypadKey& joypadKey = *FindJoypadKey(key);
      JoypadButtons(joypadKey) |= joypadKey.button;
      break;
    }
    case KeyAction::Escape:
      // The program ends here, or after a save or load asked for before at
      // this frame's end.
      EndAfterRequests(Shutdown);
      break;
    case KeyAction::Debugger:
      debuggerMode = DebuggerMode::BuildScreen;
      DebuggerStep();
      break;
    case KeyAction::ToggleFrameRate:
      showFrameRate = static_cast<int16_t>(~showFrameRate);
      break;
    case KeyAction::None:
      break;
  }
}

// A single-precision value in its shortest form of at most seven
// significant digits: a blank in place of a plus sign, no zero before the
// point of a value below 1, no trailing zeros, no point for a whole number.
// Values of eight digits and more before the point take an exponent, as
// 1.234568E+07.
std::string NumberText(float value) {
  float magnitude = std::fabs(value);
  char digits[32] = "0";
  if (magnitude != 0) {
    // The fewest significant digits that read back as the same single.
    int precision = 1;
    for (; precision < 7; ++precision) {
      std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(magnitude));
      if (std::strtof(digits, nullptr) == magnitude) break;
    }
    std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(magnitude));
    int exponent = std::atoi(std::strchr(digits, 'e') + 1);
    if (exponent >= 7) {
      std::snprintf(digits, sizeof digits, "%.*G", precision, static_cast<double>(magnitude));
    } else {
      int decimals = std::max(0, precision - 1 - exponent);
      std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(magnitude));
    }
  }
  std::string text = digits;
  // A value that no shorter form reads back as keeps all seven digits,
  // and those may end in zeros: 100000.0 is written 100000.
  if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  return (value < 0 ? "-" : " ") + text;
}

}  // namespace

std::string FrameRateText(float rate) { return "Watch ZEBU go!" + NumberText(rate) + "/60 fps"; }

namespace {

// Waits until the frame is due: 1/60 s after the previous frame was due,
// the first one 1/60 s after the processor's reset or the last frame end
// before the schedule started. A frame that is late is not held back, and
// a schedule left far behind (after the debugger, or when the clock passed
// midnight) starts again from now.
// Fast-forward keeps a schedule of its own, and each pace starts afresh
// from the frame where it takes over.
void WaitForFramePeriod() {
  const bool fast = CurrentPlaySpeed() == PlaySpeed::FastForward;
  FrameSchedule& schedule = fast ? fastSchedule : frameSchedule;
  (fast ? frameSchedule : fastSchedule).Stop();
  const double period = trueConsole ? kConsoleFramePeriod : kFramePeriod;
  schedule.SetPeriod(fast ? period / kFastForwardTimes : period);
  if (!schedule.Started()) schedule.Start(cpu.frameStartTime);
  const double now = ClockSeconds();
  const double target = schedule.Next(now);
  if (target > now) WaitUntilClock(target);
}

// Every button held down holds on this frame, all together: the front ends
// hold them as masks, looked up once as each key went down.
void HoldJoypadButtons() {
  controllers.buttons1 = static_cast<int16_t>(controllers.buttons1 | HeldButtons(1));
  controllers.buttons2 = static_cast<int16_t>(controllers.buttons2 | HeldButtons(2));
}

}  // namespace

// The result tells the frame step to end after F1 whatever the debugger's
// first key did with the mode. Every character is upper-cased, the scan code
// of an extended key too (so scan codes 104, 107, 109 and 112 act as the
// cursor keys).
bool ReadJoypadKeys() {
  if (debuggerMode != DebuggerMode::ConsolePicture) return false;
  controllers.buttons1 = 0;
  controllers.buttons2 = 0;
  const std::string key = UpperAscii(ReadKey());
  const KeyAction action = ActionOf(key);
  CarryOut(action, key);
  // The debugger starts from released joypads and toggles them itself.
  if (action == KeyAction::Debugger) return true;
  HoldJoypadButtons();
  return false;
}

namespace {

void DrawFrameRateText(uint16_t page) {
  std::string text = FrameRateText(frameRate);
  DrawConsoleText(page, 1, text, 1, 223, kRateShadowColour);
  DrawConsoleText(page, 1, text, 0, 224, kRateColour);
  if ((cpu.p & kFlagD) != 0)
    DrawConsoleText(page, 1, "Warning: decimal mode is set", 0, 208, kWarningColour);
}

}  // namespace

void DrawFrameRate() {
  double interval = ClockSeconds() - cpu.frameStartTime;
  // A zero interval (within one clock tick) or a negative one (midnight)
  // measures nothing; the last rate stays.
  if (interval > 0) {
    frameRate = static_cast<float>(1.0 / interval);
    frameRate = std::floor(frameRate * 100.0f) / 100.0f;
  }
  DrawFrameRateText(drawingPage);
}

void ShowMachinePicture() {
  if (debuggerMode != DebuggerMode::ConsolePicture) return;
  // Drawn onto the page on show, not the drawing page. Drawing the sprites
  // raises the sprite-0 flag, which the frame end has raised already; it is
  // kept as it was all the same.
  const auto status = ppu.status;
  const uint16_t shown = drawingPage == kPage0Segment ? kPage1Segment : kPage0Segment;
  if (truePicture) {
    RenderTrueConsoleFrame(shown);
  } else {
    RenderConsoleFrame(shown);
  }
  if (showFrameRate != 0) DrawFrameRateText(shown);
  ppu.status = status;
}

void FrameStep() {
  // The debugger screen reads the keyboard itself and shows only the preview.
  if (debuggerMode != DebuggerMode::ConsolePicture) {
    RenderPreview(kDebuggerPreview);
    return;
  }
  // F1: the debugger has been shown, and this frame's page is never drawn,
  // even when the debugger's first key has already gone back.
  if (ReadJoypadKeys()) return;
  // The true picture was drawn when vertical blank began.
  if (!truePicture) RenderConsoleFrame();
  // Paced whether or not the rate is shown, so the game runs at the
  // console's speed either way.
  WaitForFramePeriod();
  if (showFrameRate != 0) DrawFrameRate();
  FlipPages();
}

void ResetFrameStep() {
  frameRate = 0;
  frameSchedule.Stop();
  fastSchedule.Stop();
}

}  // namespace quazmir
