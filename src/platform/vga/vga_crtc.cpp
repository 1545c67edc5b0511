// The CRT controller (ports 3D4h index, 3D5h data): the timing and the
// addressing of the scan-out. Bit 7 of index 11h write-protects indexes 0
// to 7, except the line-compare bit 4 of index 07h.
#include "platform/host/frame_timing.h"
#include "platform/host/host.h"
#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

constexpr uint8_t kProtectBit = 0x80;              // index 11h
constexpr uint8_t kOverflowLineCompareBit = 0x10;  // index 07h
constexpr uint8_t kLastProtectedIndex = 0x07;
constexpr uint8_t kStartAddressHighIndex = 0x0C;

bool Protected(uint8_t index) {
  return (state.crtc[0x11] & kProtectBit) != 0 && index <= kLastProtectedIndex;
}

}  // namespace

void WriteCrtc(uint8_t value) {
  const uint8_t index = state.crtcIndex;
  if (index >= kCrtcCount) return;
  if (Protected(index)) {
    if (index == 0x07) {  // overflow: only the line-compare bit stays writable
      state.crtc[0x07] =
          (state.crtc[0x07] & ~kOverflowLineCompareBit) | (value & kOverflowLineCompareBit);
      state.shownSpanKnown = false;
      NoteChange();
    }
    return;
  }
  state.crtc[index] = value;
  state.shownSpanKnown = false;
  NoteChange();
  if (index == kStartAddressHighIndex) {
    ++state.pageFlips;
    ++programWork;
    NoteFrameShown();
  }
}

uint8_t ReadCrtc() {
  if (state.crtcIndex >= kCrtcCount) return 0xFF;
  return state.crtc[state.crtcIndex];
}

}  // namespace vga

uint8_t CrtcRegister(int index) {
  if (index < 0 || index >= vga::kCrtcCount) return 0;
  return vga::state.crtc[index];
}

int64_t PageFlipCount() { return vga::state.pageFlips; }

uint64_t DisplayChangeCount() { return vga::state.changes; }

}  // namespace quazmir
