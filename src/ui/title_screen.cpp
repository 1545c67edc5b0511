// Placeholder: replaced when this subsystem is built.
#include "ui/title_screen.h"

namespace quazmir {
void DrawTitleScreen() {}
void DrawProgressTrack() {}
void DrawControlsScreen() {}
}  // namespace quazmir
