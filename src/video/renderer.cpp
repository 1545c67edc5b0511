// Placeholder: replaced when this subsystem is built.
#include "video/renderer.h"

namespace quazmir {
void RenderConsoleFrame() {}
void FlipPages() {}
void RenderPreview() {}
void DrawNameTable(int32_t, int16_t, int16_t) {}
int32_t MapNameTable(int32_t base) { return base; }
}  // namespace quazmir
