#pragma once

#include <cstdint>

namespace quazmir {

// The panel styles: a window (raised frame around a sunken well) and the
// bevels, thin (one ring), plain (two) and thick (four).
constexpr int16_t kWindowStyle = 0;
constexpr int16_t kThinRaisedStyle = 10;
constexpr int16_t kThinSunkenStyle = 11;
constexpr int16_t kRaisedStyle = 20;
constexpr int16_t kSunkenStyle = 21;
constexpr int16_t kThickRaisedStyle = 40;
constexpr int16_t kThickSunkenStyle = 41;

void DrawPanel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace quazmir
