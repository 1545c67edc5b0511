// Placeholder: replaced when this subsystem is built.
#include "video/frame_step.h"

namespace quazmir {
float frameRate;
void FrameStep() {}
void ReadJoypadKeys() {}
void DrawFrameRate() {}
void ResetFrameStep() { frameRate = 0; }
}  // namespace quazmir
