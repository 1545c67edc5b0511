// The adapter's I/O port numbers and the register indexes the program
// programs through them (OutPort and InPort of platform/vga/display.h).
#pragma once

#include <cstdint>

namespace quazmir {

constexpr uint16_t kMiscOutput = 0x3C2;      // miscellaneous output, write
constexpr uint16_t kSequencerIndex = 0x3C4;  // sequencer index
constexpr uint16_t kSequencerData = 0x3C5;   // sequencer data
constexpr uint16_t kDacReadIndex = 0x3C7;    // DAC read index
constexpr uint16_t kDacWriteIndex = 0x3C8;   // DAC write index
constexpr uint16_t kDacData = 0x3C9;         // DAC data: red, green, blue in turn
constexpr uint16_t kMiscOutputRead = 0x3CC;  // miscellaneous output, read back
constexpr uint16_t kCrtcIndex = 0x3D4;       // CRTC index
constexpr uint16_t kCrtcData = 0x3D5;        // CRTC data
constexpr uint16_t kInputStatus1 = 0x3DA;    // input status 1

// Input status 1.
constexpr uint8_t kStatusDisplayInactive = 0x01;  // bit 0
constexpr uint8_t kStatusVerticalRetrace = 0x08;  // bit 3

// Sequencer registers.
constexpr uint8_t kSequencerReset = 0x00;
constexpr uint8_t kSequencerMapMask = 0x02;  // the planes a processor write reaches
constexpr uint8_t kSequencerMemoryMode = 0x04;

// CRTC registers.
constexpr uint8_t kCrtcStartAddressHigh = 0x0C;

}  // namespace quazmir
