// Draws one frame of the console picture from the store files, or the grey
// preview on the debugger screen.
#pragma once

#include <cstdint>

namespace quazmir {

void RenderConsoleFrame();
void FlipPages();
void RenderPreview();
void DrawNameTable(int32_t base, int16_t offsetX, int16_t offsetY);
int32_t MapNameTable(int32_t base);

}  // namespace quazmir
