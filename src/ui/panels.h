#pragma once

#include <cstdint>

namespace quazmir {

// Bevelled panels: styles 0 (window with a sunken well), 10, 11, 20, 21, 40, 41.
void DrawPanel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace quazmir
