// The window's sound: an SDL audio device at 48,000 Hz, fed one emulated
// frame at a time through the sound sink.
#pragma once

namespace quazmir {

// Opens the device and installs it as the sound sink. Without a device the
// window runs silent and one line on standard error says so.
void OpenWindowSound();
void CloseWindowSound();
// F11: sound off (nothing is mixed any more, what is queued fades out) and
// on again. Whether the sound is on now (never without a sound device).
bool ToggleWindowSound();
// Whether the window has a sound device to play on.
bool WindowSoundOpen();
// The volume, 0 to 100 percent of the console's own, from the frames
// queued next on.
void SetWindowVolume(int percent);

}  // namespace quazmir
