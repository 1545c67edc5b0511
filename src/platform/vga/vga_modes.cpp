// The mode sets of the adapter's firmware: the register values of each
// mode, the cleared planes and palette, and the clear of the whole screen.
#include <cstring>

#include "platform/host/host.h"
#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

VgaState state;

namespace {

struct ModeRegisters {
  VideoMode mode;
  PixelFormat format;
  MemoryWindow window;
  uint8_t miscOutput;
  uint8_t sequencer[kSequencerCount];
  uint8_t crtc[kCrtcCount];
};

// The register values the firmware writes for each mode.
constexpr ModeRegisters kModes[] = {
    {VideoMode::Text80x25,
     PixelFormat::Text,
     {0xB800, 0x8000},
     0x67,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}},
    {VideoMode::Mode13h,
     PixelFormat::PackedColour256,
     {0xA000, 0x10000},
     0x63,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF}},
    {VideoMode::Vga640x480,
     PixelFormat::Planar16,
     {0xA000, 0x10000},
     0xE3,
     {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF}},
};

constexpr int kTextColourDefault640 = 15;
constexpr uint16_t kClearBytes = 64000;  // what a 256-colour clear writes

const ModeRegisters& RegistersOf(VideoMode mode) {
  for (const ModeRegisters& registers : kModes) {
    if (registers.mode == mode) return registers;
  }
  return kModes[0];
}

void SetModeState(VideoMode mode) {
  NoteChange();
  std::memset(state.planes, 0, sizeof(state.planes));
  LoadModeRegisters(mode);
  state.shownSpanKnown = false;
  state.dacWriteIndex = 0;
  state.dacReadIndex = 0;
  state.dacWriteComponent = 0;
  state.dacReadComponent = 0;
  if (mode == VideoMode::Mode13h) {
    LoadDefaultPalette();
  } else {
    LoadStandardColours();
  }
  state.cursorRow = 0;
  state.cursorColumn = 0;
  state.textColour = mode == VideoMode::Vga640x480 ? kTextColourDefault640 : kTextAttributeDefault;
  std::memset(state.screenText, ' ', sizeof(state.screenText));
  if (mode == VideoMode::Text80x25) ClearTextCells();
}

}  // namespace

void LoadModeRegisters(VideoMode mode) {
  const ModeRegisters& registers = RegistersOf(mode);
  state.mode = mode;
  state.format = registers.format;
  state.window = registers.window;
  state.miscOutput = registers.miscOutput;
  std::memcpy(state.sequencer, registers.sequencer, sizeof(state.sequencer));
  std::memcpy(state.crtc, registers.crtc, sizeof(state.crtc));
  state.sequencerIndex = 0;
  state.crtcIndex = 0;
}

}  // namespace vga

using vga::state;

void SetVideoMode(VideoMode mode) {
  vga::SetModeState(mode);
  CurrentHost().Pump();
}

VideoMode CurrentVideoMode() { return state.mode; }

void ClearScreen() {
  vga::NoteChange();
  state.cursorRow = 0;
  state.cursorColumn = 0;
  switch (state.mode) {
    case VideoMode::Vga640x480:
      for (auto& plane : state.planes)
        std::memset(plane, 0, kScreenHeight * vga::kScreenBytesPerRow);
      std::memset(state.screenText, ' ', sizeof(state.screenText));
      break;
    case VideoMode::Mode13h:
      // The clear writes the 64,000 bytes of the mode's window through the
      // processor's path, so with chain-4 off it reaches every plane the map
      // mask enables.
      for (uint16_t offset = 0; offset < vga::kClearBytes; ++offset) {
        PokeVideo(state.window.segment, offset, 0);
      }
      break;
    case VideoMode::Text80x25:
      vga::ClearTextCells();
      break;
  }
}

void ResetDisplay() {
  // The record is plain data; cleared in place, as it is too large for a
  // temporary on the stack.
  const uint64_t changes = state.changes;
  std::memset(&state, 0, sizeof(state));
  state.changes = changes;
  vga::SetModeState(VideoMode::Text80x25);
}

namespace {

// The adapter comes up in text mode before anything resets it, so the
// first picture a front end shows is a blank text screen.
[[maybe_unused]] const bool poweredOn = (ResetDisplay(), true);

}  // namespace

}  // namespace quazmir
