// The console screen: mode 13h reprogrammed into the unchained 320x240
// 256-colour mode with two pages, and the console's colours in the DAC.
#include "machine/picture/console_screen.h"

#include "platform/vga/display.h"

namespace quazmir {

int16_t backPage;
uint16_t drawingPage;

namespace {

void WriteSequencer(uint8_t index, uint8_t value) {
  OutPort(kSequencerIndex, index);
  OutPort(kSequencerData, value);
}

void WriteCrtc(uint8_t index, uint8_t value) {
  OutPort(kCrtcIndex, index);
  OutPort(kCrtcData, value);
}

void LoadConsolePalette() {
  for (int k = 1; k <= 70; ++k) {
    OutPort(kDacWriteIndex, static_cast<uint8_t>(k));
    OutPort(kDacData, ConsolePalette[k].red / 4);
    OutPort(kDacData, ConsolePalette[k].green / 4);
    OutPort(kDacData, ConsolePalette[k].blue / 4);
  }
}

}  // namespace

// clang-format off
const ConsoleColour ConsolePalette[71] = {
    {0, 0, 0},  // not loaded: DAC entry 0 keeps the mode's black
    // Console colours 00h-0Fh
    {117, 117, 117}, {39, 27, 143}, {0, 0, 171}, {71, 0, 159},
    {143, 0, 159}, {171, 0, 19}, {167, 0, 0}, {127, 11, 0},
    {67, 47, 0}, {0, 71, 0}, {0, 81, 0}, {0, 63, 23},
    {27, 63, 95}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    // 10h-1Fh
    {188, 188, 188}, {0, 115, 239}, {35, 59, 239}, {131, 0, 243},
    {191, 0, 191}, {231, 0, 91}, {219, 43, 0}, {203, 79, 15},
    {139, 115, 0}, {0, 151, 0}, {0, 171, 0}, {0, 147, 59},
    {0, 131, 139}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    // 20h-2Fh
    {255, 255, 255}, {63, 191, 255}, {95, 151, 255}, {167, 139, 253},
    {247, 123, 255}, {255, 119, 183}, {255, 119, 99}, {255, 155, 59},
    {243, 191, 63}, {131, 211, 19}, {79, 223, 75}, {88, 248, 152},
    {0, 235, 219}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    // 30h-3Fh
    {255, 255, 255}, {171, 231, 255}, {199, 215, 255}, {215, 203, 255},
    {255, 199, 255}, {255, 199, 219}, {255, 191, 179}, {255, 219, 171},
    {255, 231, 163}, {227, 255, 163}, {171, 243, 191}, {179, 255, 207},
    {159, 255, 243}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    // The program's own: the four fill colours, then the frame-rate text
    // and its shadow.
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
    {51, 153, 255}, {0, 0, 153},
};
// clang-format on

void EnterConsoleScreen() {
  SetVideoMode(VideoMode::Mode13h);
  WriteSequencer(kSequencerMemoryMode, 0x06);  // memory mode: chain-4 off
  WriteSequencer(kSequencerMapMask, 0x0F);     // map mask: all planes
  // The mode's screen clear writes its 64,000 bytes with all four planes
  // enabled, which covers both pages in every plane.
  ClearScreen();
  WriteSequencer(kSequencerReset, 0x01);  // reset: synchronous
  OutPort(kMiscOutput, 0xE3);             // 25 MHz dot clock, 480-line sync polarities
  WriteSequencer(kSequencerReset, 0x03);  // reset: running again

  // Bit 7 of the vertical retrace end locks CRTC registers 0 to 7.
  OutPort(kCrtcIndex, 0x11);
  uint8_t retraceEnd = InPort(kCrtcData);
  OutPort(kCrtcData, retraceEnd & 0x7F);

  WriteCrtc(0x06, 0x0D);  // vertical total
  WriteCrtc(0x07, 0x3E);  // overflow
  WriteCrtc(0x09, 0x41);  // maximum scan line: each row on two lines
  WriteCrtc(0x10, 0xEA);  // vertical retrace start
  WriteCrtc(0x11, 0xAC);  // vertical retrace end, registers locked again
  WriteCrtc(0x12, 0xDF);  // vertical display end: 480 lines
  WriteCrtc(0x14, 0x00);  // underline location: doubleword addressing off
  WriteCrtc(0x15, 0xE7);  // vertical blank start
  WriteCrtc(0x16, 0x06);  // vertical blank end
  WriteCrtc(0x17, 0xE3);  // mode control: byte addressing

  WriteCrtc(kCrtcStartAddressHigh, backPage != 0 ? kShowPage0 : kShowPage1);
  drawingPage = backPage != 0 ? kPage1Segment : kPage0Segment;

  LoadConsolePalette();
}

void WaitRetraces(int16_t count) {
  // A wider counter, so that the largest count ends too.
  for (int32_t i = 1; i <= count; ++i) {
    while ((InPort(kInputStatus1) & kStatusVerticalRetrace) == 0) {
    }
    while ((InPort(kInputStatus1) & kStatusVerticalRetrace) != 0) {
    }
  }
}

void ResetConsoleScreen() {
  backPage = 0;
  drawingPage = 0;
}

}  // namespace quazmir
