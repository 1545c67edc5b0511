#pragma once

#include "machine/picture/renderer.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

// The grey copy of the picture in the debugger's picture panel: dark grey to
// white for pixel values 0 to 3, on black where nothing is drawn.
constexpr PreviewTarget kDebuggerPreview = {6, 24, kBlack, kDarkGrey};

// Shows the machine's state and returns after one key.
void DebuggerStep();
void BuildDebuggerScreen();
void RefreshDebuggerPanels();

}  // namespace quazmir
