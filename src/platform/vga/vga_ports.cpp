// The adapter's I/O ports: every register access of the program comes
// through OutPort and InPort.
#include "platform/vga/vga_ports.h"

#include "platform/host/host.h"
#include "platform/vga/vga_state.h"

namespace quazmir {

void OutPort(uint16_t port, uint8_t value) {
  vga::VgaState& vga = vga::state;
  switch (port) {
    case kMiscOutput:  // miscellaneous output: clock select and sync polarities
      vga.miscOutput = value;
      break;
    case kSequencerIndex:  // sequencer index
      vga.sequencerIndex = value;
      break;
    case kSequencerData:  // sequencer data
      vga::WriteSequencer(value);
      break;
    case kDacReadIndex:  // DAC read index
      vga.dacReadIndex = value;
      vga.dacReadComponent = 0;
      break;
    case kDacWriteIndex:  // DAC write index
      vga.dacWriteIndex = value;
      vga.dacWriteComponent = 0;
      break;
    case kDacData:  // DAC data
      vga::WriteDacData(value);
      break;
    case kCrtcIndex:  // CRTC index
      vga.crtcIndex = value;
      break;
    case kCrtcData:  // CRTC data
      vga::WriteCrtc(value);
      break;
    default:  // a port no device answers
      break;
  }
}

uint8_t InPort(uint16_t port) {
  const vga::VgaState& vga = vga::state;
  switch (port) {
    case kSequencerIndex:  // sequencer index
      return vga.sequencerIndex;
    case kSequencerData:  // sequencer data
      return vga::ReadSequencer();
    case kDacWriteIndex:  // DAC write index
      return vga.dacWriteIndex;
    case kDacData:  // DAC data, from the read index
      return vga::ReadDacData();
    case kMiscOutputRead:  // miscellaneous output, read back
      return vga.miscOutput;
    case kCrtcIndex:  // CRTC index
      return vga.crtcIndex;
    case kCrtcData:  // CRTC data
      return vga::ReadCrtc();
    case kInputStatus1:  // input status 1: the display is also blank during retrace
      return CurrentHost().InRetrace() ? (kStatusVerticalRetrace | kStatusDisplayInactive) : 0;
    default:  // nothing answers: the bus floats high
      return 0xFF;
  }
}

}  // namespace quazmir
