#pragma once

#include <string>

namespace quazmir {

// The work done at every frame end: keys into joypads, picture, frame rate.
void FrameStep();
void ReadJoypadKeys();
void DrawFrameRate();
// Whether the key (in any letter case) is one of the sixteen joypad keys.
bool PressesJoypadButton(const std::string& key);
// "Watch ZEBU go!", the rate in its shortest form with at most seven
// significant digits (a blank for its sign, no zero before the point) and
// "/60 fps".
std::string FrameRateText(float rate);

extern float frameRate;

void ResetFrameStep();

}  // namespace quazmir
