// Placeholder: replaced when this subsystem is built.
#include "ui/picture.h"

namespace quazmir {
void DrawPicture(int16_t, std::string_view, int16_t, int16_t, int16_t) {}
}  // namespace quazmir
