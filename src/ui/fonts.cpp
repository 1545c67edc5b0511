// Placeholder: replaced when this subsystem is built.
#include "ui/fonts.h"

namespace quazmir {
FontStore fontStore;
void LoadFontGlyphs() {}
void DrawText(int16_t, std::string_view, int16_t, int16_t, int16_t) {}
void ResetFonts() { fontStore = {}; }
}  // namespace quazmir
