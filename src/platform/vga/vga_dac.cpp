// The colour registers (DAC): 256 entries of 6-bit red, green and blue.
// Port 3C8h sets the write index, 3C7h the read index; port 3C9h then takes
// or gives red, green and blue in turn, and after blue the index moves on.
#include <array>

#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

constexpr uint8_t kComponentMask = 0x3F;

using Rgb = std::array<uint8_t, 3>;

// The 16 colours of the adapter's text and 16-colour modes.
constexpr Rgb kStandardColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black blue green cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red magenta brown grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // the bright ones
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Entries 16 to 31 of the 256-colour default: a ramp of greys.
constexpr uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32 to 247: nine rings of 24 hues, blue through magenta, red,
// yellow, green and cyan back to blue; each ring is given by the five
// component levels it steps through, from its lowest to its highest.
constexpr uint8_t kHueRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // bright
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // dark
};
constexpr int kHuesPerRing = 24;
constexpr int kFirstRingEntry = 32;

// The level (0 lowest to 4 highest) of red, green and blue at hue h of a
// ring: each component rises over four hues, stays high for nine, falls over
// four and stays low for the rest.
int RedStep(int hue) {
  if (hue <= 4) return hue;
  if (hue <= 12) return 4;
  if (hue <= 16) return 16 - hue;
  return 0;
}
int GreenStep(int hue) { return RedStep((hue + kHuesPerRing - 8) % kHuesPerRing); }
int BlueStep(int hue) { return RedStep((hue + 8) % kHuesPerRing); }

void SetEntry(int entry, const Rgb& rgb) {
  for (int component = 0; component < 3; ++component) state.dac[entry][component] = rgb[component];
}

}  // namespace

void WriteDacData(uint8_t value) {
  state.dacPending[state.dacWriteComponent] = value & kComponentMask;
  if (++state.dacWriteComponent < 3) return;
  SetEntry(state.dacWriteIndex, {state.dacPending[0], state.dacPending[1], state.dacPending[2]});
  NoteChange();
  state.dacWriteComponent = 0;
  ++state.dacWriteIndex;  // 255 wraps to 0
}

uint8_t ReadDacData() {
  const uint8_t value = state.dac[state.dacReadIndex][state.dacReadComponent];
  if (++state.dacReadComponent == 3) {
    state.dacReadComponent = 0;
    ++state.dacReadIndex;
  }
  return value;
}

void LoadStandardColours() {
  for (int entry = 0; entry < 16; ++entry) SetEntry(entry, kStandardColours[entry]);
}

void LoadDefaultPalette() {
  LoadStandardColours();
  for (int grey = 0; grey < 16; ++grey) {
    SetEntry(16 + grey, {kGreyRamp[grey], kGreyRamp[grey], kGreyRamp[grey]});
  }
  for (int ring = 0; ring < 9; ++ring) {
    const uint8_t* levels = kHueRingLevels[ring];
    for (int hue = 0; hue < kHuesPerRing; ++hue) {
      SetEntry(kFirstRingEntry + ring * kHuesPerRing + hue,
               {levels[RedStep(hue)], levels[GreenStep(hue)], levels[BlueStep(hue)]});
    }
  }
  for (int entry = kFirstRingEntry + 9 * kHuesPerRing; entry < kDacEntries; ++entry) {
    SetEntry(entry, {0, 0, 0});
  }
}

uint8_t WidenDacComponent(uint8_t value) {
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

}  // namespace vga

uint8_t DacComponent(int entry, int component) {
  if (entry < 0 || entry >= vga::kDacEntries || component < 0 || component > 2) return 0;
  return vga::state.dac[entry][component];
}

}  // namespace quazmir
