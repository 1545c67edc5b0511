// The adapter's I/O ports: every register access of the program comes
// through OutPort and InPort.
#include "platform/host.h"
#include "platform/vga_state.h"

namespace quazmir {

namespace {

constexpr uint8_t kStatusDisplayInactive = 0x01;  // input status 1, bit 0
constexpr uint8_t kStatusVerticalRetrace = 0x08;  // input status 1, bit 3

}  // namespace

void OutPort(uint16_t port, uint8_t value) {
  vga::VgaState& vga = vga::state;
  switch (port) {
    case 0x3C2:  // miscellaneous output: clock select and sync polarities
      vga.miscOutput = value;
      break;
    case 0x3C4:  // sequencer index
      vga.sequencerIndex = value;
      break;
    case 0x3C5:  // sequencer data
      vga::WriteSequencer(value);
      break;
    case 0x3C7:  // DAC read index
      vga.dacReadIndex = value;
      vga.dacReadComponent = 0;
      break;
    case 0x3C8:  // DAC write index
      vga.dacWriteIndex = value;
      vga.dacWriteComponent = 0;
      break;
    case 0x3C9:  // DAC data
      vga::WriteDacData(value);
      break;
    case 0x3D4:  // CRTC index
      vga.crtcIndex = value;
      break;
    case 0x3D5:  // CRTC data
      vga::WriteCrtc(value);
      break;
    default:  // a port no device answers
      break;
  }
}

uint8_t InPort(uint16_t port) {
  const vga::VgaState& vga = vga::state;
  switch (port) {
    case 0x3C4:  // sequencer index
      return vga.sequencerIndex;
    case 0x3C5:  // sequencer data
      return vga::ReadSequencer();
    case 0x3C8:  // DAC write index
      return vga.dacWriteIndex;
    case 0x3C9:  // DAC data, from the read index
      return vga::ReadDacData();
    case 0x3CC:  // miscellaneous output, read back
      return vga.miscOutput;
    case 0x3D4:  // CRTC index
      return vga.crtcIndex;
    case 0x3D5:  // CRTC data
      return vga::ReadCrtc();
    case 0x3DA:  // input status 1: the display is also blank during retrace
      return CurrentHost().InRetrace() ? (kStatusVerticalRetrace | kStatusDisplayInactive) : 0;
    default:  // nothing answers: the bus floats high
      return 0xFF;
  }
}

}  // namespace quazmir
