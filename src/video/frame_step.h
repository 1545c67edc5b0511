#pragma once

namespace quazmir {

// The work done at every frame end: keys into joypads, picture, frame rate.
void FrameStep();
void ReadJoypadKeys();
void DrawFrameRate();

extern float frameRate;

void ResetFrameStep();

}  // namespace quazmir
