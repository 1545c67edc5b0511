// The display as the program sees it: a VGA adapter at register level (the
// 320x200 256-colour mode reprogrammed by the program, four planes behind a
// map mask, CRTC start address, DAC), the 640x480 16-colour graphics mode
// with its drawing and text operations, and the 80x25 text mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vga/vga_ports.h"

namespace quazmir {

enum class VideoMode {
  Text80x25,   // the mode the program ends in (and starts from)
  Mode13h,     // 320x200 256 colours, chain-4; the console screen starts here
  Vga640x480,  // 640x480 16 colours
};

// The 640x480 screen, in pixels.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

void SetVideoMode(VideoMode mode);
VideoMode CurrentVideoMode();

// The text screen's 8x16 glyph of a character code (code page 437): 16 row
// bytes, bit 7 leftmost.
const uint8_t* BuiltinGlyph(uint8_t code);

// Ports: see platform/vga/vga_ports.h.
void OutPort(uint16_t port, uint8_t value);
uint8_t InPort(uint16_t port);

// A byte into video memory at segment:offset; it lands at plane offset
// (segment - A000h) * 16 + offset of every plane the map mask enables.
// With chain-4 on (mode 13h as set) the address's two low bits choose the
// plane and its two top bits replace them in the plane offset (below 4000h
// the byte sits at the address with its two low bits cleared). In text mode
// the window is at B800h and the address's low bit chooses plane 0 or 1.
void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value);
// A run of bytes: values[i] at offset + i * step, exactly as PokeVideo
// would write them one after the other, but with the window, the memory
// mode and the planes worked out once for the whole run.
void PokeVideoRun(uint16_t segment, uint16_t offset, uint16_t step,
                  std::span<const uint8_t> values);
// count copies of value at offset, offset + 1, ...: as count PokeVideo calls.
void FillVideo(uint16_t segment, uint16_t offset, int32_t count, uint8_t value);

// 640x480 16-colour operations. Colour i shows DAC entry i. Points off the
// screen are ignored; in the other modes these draw nothing. ClearScreen
// works in every mode (in mode 13h it writes 64,000 zero bytes through
// PokeVideo, so it reaches the planes the map mask enables).
void ClearScreen();  // to colour 0; puts the text cursor top left
void SetPixel(int x, int y, int colour);
void DrawLine(int x1, int y1, int x2, int y2, int colour);  // both ends
void FillBox(int x1, int y1, int x2, int y2, int colour);   // inclusive

// Text printing at a cursor (80x30 cells of 8x16 on the 640x480 screen,
// 80x25 in text mode) with the platform's own glyphs; on the 640x480 screen
// a cell is drawn whole, ink in the text colour on colour 0. A line that
// reaches the last column wraps; a new line below the last row scrolls.
// Nothing is printed in mode 13h.
void SetTextColour(int colour);
void PrintText(std::string_view text, bool newLine = true);
// Prints the prompt unchanged, echoes the typed line in the current colour
// with Backspace editing until Enter, and returns it; a reply containing a
// comma is refused with "Redo from start" and asked again. `typed` stands
// in the line at first as if typed, and may be edited like the rest.
std::string LineInput(std::string_view prompt, std::string_view typed = {});

// What the display shows, as RGB: 640x480 in the graphics modes (a console
// pixel is a 2x2 block), 640x400 in text mode.
struct ShownPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, row by row
};
ShownPicture CaptureShownPicture();
// The same dots as DAC entry numbers, one byte a dot, for a front end that
// keeps its own colour table: cheaper to take and to compare than RGB. The
// picture's storage is reused from one capture to the next.
struct ShownEntries {
  int width = 0;
  int height = 0;
  // Dots at or past these show black whatever they hold (the display
  // ends there); both are 0 while the screen is off.
  int shownWidth = 0;
  int shownHeight = 0;
  std::vector<uint8_t> entries;  // width * height, row by row
};
void CaptureShownEntries(ShownEntries& picture);
constexpr int kDacEntryCount = 256;
// Every DAC entry as the picture shows it, 8 bits a component.
void ShownColours(uint8_t (&rgb)[kDacEntryCount][3]);
// The picture as the bytes of a PNG file; empty when it holds no picture.
// Small compresses as far as libpng's defaults go (screenshots); Fast
// spends a tenth of the time for a larger file (a save's picture).
enum class PngEffort { Small, Fast };
std::vector<uint8_t> EncodePng(const ShownPicture& picture, PngEffort effort = PngEffort::Small);
// Saves it as hostPath whole or not at all (WriteWholeFile of
// output_files.h); *reason, when given, says why it was not.
bool SavePng(const ShownPicture& picture, const std::string& hostPath,
             std::string* reason = nullptr);

// Inspection, for tests and the front ends.
int GetPixel(int x, int y);  // 640x480 colour number, -1 off screen or in other modes
uint8_t PlaneByte(int plane, int offset);
uint8_t DacComponent(int entry, int component);  // 0 red, 1 green, 2 blue
uint8_t CrtcRegister(int index);
uint8_t SequencerRegister(int index);
// Writes of CRTC index 0Ch (start address high), counted as page flips.
int64_t PageFlipCount();
// Moves on at every step that can alter the shown picture: video memory
// writes, the registers the scan-out reads, DAC entries, mode sets, and the
// 640x480 and text drawing. A front end takes a new picture only when it has
// moved; it is never reset, so an old value never comes back.
uint64_t DisplayChangeCount();
int TextCursorRow();
int TextCursorColumn();  // 80 after a full row, until the next character wraps
// The characters printed on one text row, trailing blanks removed (text
// mode, and the 640x480 screen's printed text).
std::string TextRow(int row);

void ResetDisplay();  // text mode, cleared planes, default registers

}  // namespace quazmir
