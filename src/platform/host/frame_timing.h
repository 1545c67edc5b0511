// Frame timing, for the benchmarks. With QUAZMIR_FRAME_TIMES set (to
// anything) when a front end starts, every frame shown (a page flip) writes
// one line on standard error:
//   quazmir: frame 120: 16.67 ms, outside the wait 2.41 ms, sound gaps 0 made 1 played
// A frame runs from one page flip to the next; the part outside the wait
// is that less the time the program's thread spent waiting until the frame
// was due (in the window, or in a paced headless runner; otherwise
// headless nothing is waited). The sound gaps (SilentGapMeter) are counted
// since the start, in the sound the program made and in what the window's
// audio device played. Without the variable nothing is measured.
//
// Set to "paced", it also paces the headless runner to the console's 60
// frames a second in real time, as the window is paced: each frame shown
// waits until 1/60 s after the last one was due (a frame later than that
// starts the schedule again), and that wait is the frame's wait. The window
// bench compares the window with both, the runner as it is and paced.
#pragma once

#include <cstdint>
#include <span>

namespace quazmir {

// The front ends, when they start; the headless runner paces itself when
// asked to.
enum class FramePacing { None, WhenAsked };
void StartFrameTiming(FramePacing pacing = FramePacing::None);
bool FrameTimingOn();
void NoteFrameShown();
void NoteWaitedSeconds(double seconds);
void NoteSoundMade(std::span<const int16_t> samples);
void NoteSoundPlayed(std::span<const int16_t> samples);  // from the audio thread
void ResetFrameTiming();

}  // namespace quazmir
