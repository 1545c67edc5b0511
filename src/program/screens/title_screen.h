/*
 * Paints the start-up stages in declaration order, each over the last.
 */
#pragma once

namespace quazmir {

// Waits 60 retraces in all: 15, 3 times 5, then 30.
void DrawTitleScreen();
void DrawProgressTrack();
void DrawControlsScreen();

}  // namespace quazmir
