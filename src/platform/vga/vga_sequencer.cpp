// The sequencer (ports 3C4h index, 3C5h data) and the processor's path into
// the four planes that its map mask and memory mode decide.
#include <cstring>

#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

constexpr uint8_t kMapMaskPlanes = 0x0F;
constexpr uint8_t kMemoryModeOddEvenOff = 0x04;
constexpr uint8_t kMemoryModeChain4 = 0x08;

}  // namespace

void WriteSequencer(uint8_t value) {
  switch (state.sequencerIndex) {
    case 0x00:  // reset: bit 0 asynchronous, bit 1 synchronous (0 = in reset)
    case 0x03:  // character map select
      state.sequencer[state.sequencerIndex] = value;
      break;
    case 0x01:  // clocking mode: bit 5 turns the screen off
      state.sequencer[0x01] = value;
      NoteChange();
      break;
    case 0x02:  // map mask: the planes a processor write reaches
      state.sequencer[0x02] = value & kMapMaskPlanes;
      break;
    case 0x04:  // memory mode: bit 2 odd/even off, bit 3 chain-4
      state.sequencer[0x04] = value & 0x0E;
      break;
    default:  // no such register: the write goes nowhere
      break;
  }
}

uint8_t ReadSequencer() {
  if (state.sequencerIndex >= kSequencerCount) return 0xFF;
  return state.sequencer[state.sequencerIndex];
}

// A processor address inside the memory window reaches the planes in one of
// three ways. Chain-4: the two low bits choose the plane, and the two top
// bits of the 16-bit address take their place in the plane offset, the
// arrangement that the CRTC's doubleword addressing reads back (one byte in
// four of each plane holds a pixel). Odd/even (text): the low bit chooses
// plane 0 or 1 (2 or 3). Otherwise every plane the map mask enables takes
// the byte at the address itself.
int32_t WriteVideoMemory(int32_t address, uint8_t value) {
  const uint8_t memoryMode = state.sequencer[0x04];
  const uint8_t mapMask = state.sequencer[0x02];
  if ((memoryMode & kMemoryModeChain4) != 0) {
    const int plane = address & 3;
    const int32_t offset = (address & 0xFFFC) | ((address >> 14) & 3);
    if ((mapMask & (1 << plane)) == 0) return -1;
    state.planes[plane][offset] = value;
    return offset;
  }
  int32_t written = -1;
  if ((memoryMode & kMemoryModeOddEvenOff) == 0) {
    const int odd = address & 1;
    for (int plane = odd; plane < kPlaneCount; plane += 2) {
      if ((mapMask & (1 << plane)) != 0) {
        state.planes[plane][address & ~1] = value;
        written = address & ~1;
      }
    }
    return written;
  }
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    if ((mapMask & (1 << plane)) != 0) {
      state.planes[plane][address] = value;
      written = address;
    }
  }
  return written;
}

}  // namespace vga

void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value) {
  const int32_t address = (int32_t{segment} - vga::state.window.segment) * 16 + offset;
  if (address < 0 || address >= vga::state.window.size) return;
  const int32_t written = vga::WriteVideoMemory(address, value);
  if (written >= 0 && vga::ShowsPlaneOffset(written)) vga::NoteChange();
}

namespace {

// The plane offset of the first byte of a run whose bytes all fall inside
// the window at plane offsets first, first + step, ... with the 16-bit
// offset not wrapping, in the unchained layout (every enabled plane takes
// the byte at the address itself); -1 for any other run.
int32_t UnchainedRunStart(uint16_t segment, uint16_t offset, int32_t step, int32_t count) {
  const uint8_t memoryMode = vga::state.sequencer[0x04];
  const uint8_t layout = vga::kMemoryModeChain4 | vga::kMemoryModeOddEvenOff;
  if ((memoryMode & layout) != vga::kMemoryModeOddEvenOff) return -1;
  const int32_t span = step * (count - 1);
  if (int32_t{offset} + span > 0xFFFF) return -1;
  const int32_t first = (int32_t{segment} - vga::state.window.segment) * 16 + offset;
  if (first < 0 || first + span >= vga::state.window.size) return -1;
  return first;
}

}  // namespace

void PokeVideoRun(uint16_t segment, uint16_t offset, uint16_t step,
                  std::span<const uint8_t> values) {
  const auto count = static_cast<int32_t>(values.size());
  if (count == 0) return;
  const int32_t first = UnchainedRunStart(segment, offset, step, count);
  if (first < 0) {
    for (int32_t i = 0; i < count; ++i) {
      PokeVideo(segment, static_cast<uint16_t>(offset + i * step), values[i]);
    }
    return;
  }
  const uint8_t mapMask = vga::state.sequencer[0x02];
  for (int plane = 0; plane < vga::kPlaneCount; ++plane) {
    if ((mapMask & (1 << plane)) == 0) continue;
    uint8_t* target = vga::state.planes[plane] + first;
    if (step == 1) {
      std::memcpy(target, values.data(), values.size());
      continue;
    }
    for (int32_t i = 0; i < count; ++i) target[i * step] = values[i];
  }
  vga::NoteChange();
}

void FillVideo(uint16_t segment, uint16_t offset, int32_t count, uint8_t value) {
  if (count <= 0) return;
  const int32_t first = UnchainedRunStart(segment, offset, 1, count);
  if (first < 0) {
    for (int32_t i = 0; i < count; ++i) {
      PokeVideo(segment, static_cast<uint16_t>(offset + i), value);
    }
    return;
  }
  const uint8_t mapMask = vga::state.sequencer[0x02];
  for (int plane = 0; plane < vga::kPlaneCount; ++plane) {
    if ((mapMask & (1 << plane)) != 0) std::memset(vga::state.planes[plane] + first, value, count);
  }
  vga::NoteChange();
}

uint8_t PlaneByte(int plane, int offset) {
  if (plane < 0 || plane >= vga::kPlaneCount || offset < 0 || offset >= vga::kPlaneSize) return 0;
  return vga::state.planes[plane][offset];
}

uint8_t SequencerRegister(int index) {
  if (index < 0 || index >= vga::kSequencerCount) return 0;
  return vga::state.sequencer[index];
}

}  // namespace quazmir
