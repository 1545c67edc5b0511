// Placeholder: replaced when this subsystem is built.
#include "ui/panels.h"

namespace quazmir {
void DrawPanel(int16_t, int16_t, int16_t, int16_t, int16_t) {}
}  // namespace quazmir
