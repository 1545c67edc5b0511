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
// Draws the machine's picture as it stands again, on the page the display
// shows, with the frame rate where it is shown: after a load the loaded
// machine's picture shows at once. Nothing of the machine changes.
void ShowMachinePicture();
// "Watch ZEBU go!", the rate in its shortest form with at most seven
// significant digits (a blank for its sign, no zero before the point) and
// "/60 fps".
std::string FrameRateText(float rate);

extern float frameRate;

void ResetFrameStep();

}  // namespace quazmir
