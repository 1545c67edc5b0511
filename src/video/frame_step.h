#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// The work done at every frame end: keys into joypads, picture, frame rate.
void FrameStep();
// The keyboard part of the frame step: releases both joypads, acts on at
// most one key pressed, and holds the buttons of every joypad key held
// down. True after F1, which ends the frame step there with both joypads
// released.
bool ReadJoypadKeys();
void DrawFrameRate();
// Whether the key (in any letter case) is one of the sixteen joypad keys.
bool PressesJoypadButton(const std::string& key);
// "Watch ZEBU go!", the rate in its shortest form with at most seven
// significant digits (a blank for its sign, no zero before the point) and
// "/60 fps".
std::string FrameRateText(float rate);

extern float frameRate;

// A key of the joypads, as the frame step presses its button (for one frame
// when pressed, on every frame while held) and the debugger toggles it: the
// key text after upper-casing (an extended key is a zero character, then
// the scan code), the pad (1 or 2) and the button bit.
struct JoypadKey {
  bool extended;
  char code;
  int16_t pad;
  int16_t button;
};
// The row of the key, or nullptr.
const JoypadKey* FindJoypadKey(const std::string& key);
// The key text of the pad's (1 or 2) button with the bit number (0 A to
// 7 Right), "" when no key has it.
std::string KeyOfJoypadButton(int pad, int bit);
// buttons1 or buttons2 of the key's pad.
int16_t& JoypadButtons(const JoypadKey& key);

void ResetFrameStep();

}  // namespace quazmir
