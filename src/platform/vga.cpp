// Placeholder: replaced when this subsystem is built.
#include "platform/display.h"

namespace quazmir {
void SetVideoMode(VideoMode) {}
// The answer is text mode whatever SetVideoMode was given.
VideoMode CurrentVideoMode() { return VideoMode::Text80x25; }
void OutPort(uint16_t, uint8_t) {}
uint8_t InPort(uint16_t) { return 0; }
void PokeVideo(uint16_t, uint16_t, uint8_t) {}
void ClearScreen() {}
void SetPixel(int, int, int) {}
void DrawLine(int, int, int, int, int) {}
void FillBox(int, int, int, int, int) {}
void SetTextColour(int) {}
void PrintText(std::string_view, bool) {}
// Returns an empty reply at once, without printing the prompt or waiting for a key.
std::string LineInput(std::string_view) { return {}; }
ShownPicture CaptureShownPicture() { return {}; }
// No file is written, and false tells the caller so.
bool SavePng(const ShownPicture&, const std::string&) { return false; }
// -1 is the answer for a point off the screen or outside the 640x480 mode, matching the text mode
// reported above.
int GetPixel(int, int) { return -1; }
uint8_t PlaneByte(int, int) { return 0; }
uint8_t DacComponent(int, int) { return 0; }
uint8_t CrtcRegister(int) { return 0; }
uint8_t SequencerRegister(int) { return 0; }
int64_t PageFlipCount() { return 0; }
int TextCursorRow() { return 0; }
int TextCursorColumn() { return 0; }
std::string TextRow(int) { return {}; }
void ResetDisplay() {}
}  // namespace quazmir
