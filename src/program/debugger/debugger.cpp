// The single-step debugger screen: five framed panels, refreshed in full
// after every executed instruction, and the keys that step, toggle joypad
// buttons, edit the memory watch, run to the frame end or leave.
#include "program/debugger/debugger.h"

#include <string>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "platform/host/ascii.h"
#include "platform/host/bit_masks.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/debugger/disassembler.h"
#include "program/debugger/hex_text.h"
#include "program/debugger/memory_watch.h"
#include "program/joypad_keys.h"
#include "program/program_state.h"
#include "program/shutdown.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"
#include "toolkit/panels.h"
#include "toolkit/picture.h"

namespace quazmir {
namespace {

constexpr int16_t kHeadingFont = kFont0OnScreen;
constexpr int16_t kFont = kFont1OnScreen;
constexpr int16_t kTextColour = kBlack;
constexpr int16_t kTitleColour = kTan;
constexpr int16_t kPanelStyleFrame = kThickRaisedStyle;

struct Box {
  int x1, y1, x2, y2;
};

// The inside of the four right-hand panels, headings included.
constexpr Box kPanelInteriors[] = {
    {292, 4, 635, 75}, {292, 104, 635, 175}, {292, 204, 635, 259}, {292, 288, 635, 327}};
// The parts of those interiors below the headings, cleared at every refresh.
constexpr Box kValueAreas[] = {
    {292, 24, 635, 75}, {292, 124, 635, 175}, {292, 224, 635, 259}, {292, 308, 635, 327}};

struct Label {
  const char* text;
  int16_t x, y;
};

constexpr Label kLabels[] = {
    {"$    :", 296, 24},
    {"A:     X:     Y:     S:", 296, 40},
    {"P: ________  PC:       Cycles:", 296, 56},
    {"Frames:           $2000: ________", 296, 124},
    {"$2001: ________  $2002: ________", 296, 140},
    {"SPR-RAM: $    Scroll:    /     VRAM: $", 296, 156},
    {"p1:", 296, 308},
    {"p2:", 472, 308},
    {"[F4]-[F9] change addresses", 424, 208},
};

// Flag letters of P from bit 7 down; bit 5 always shows "1".
constexpr const char* kFlagLetters[8] = {"N", "V", "1", "B", "D", "I", "Z", "C"};

// One joypad symbol: the button bit and its x offset from the pad's Up arrow.
struct JoypadSymbol {
  int16_t bit;
  const char* text;
  int16_t offset;
};

// In drawing order: Up, Left, Right, Down, Select, Start, B, A.
constexpr JoypadSymbol kJoypadSymbols[] = {
    {4, "\x18", 0}, {6, "\x1B", 8}, {7, "\x1A", 16}, {5, "\x19", 24},
    {2, "Sel", 40}, {3, "Str", 72}, {1, "B", 104},   {0, "A", 120},
};
constexpr int16_t kJoypad1X = 320;
constexpr int16_t kJoypad2X = 504;

void FillArea(const Box& box) { FillBox(box.x1, box.y1, box.x2, box.y2, kGrey); }

void DrawValue(const std::string& text, int16_t x, int16_t y) {
  DrawText(kFont, text, x, y, kTextColour);
}

// An "X" over the underscore of every set bit; bit 7 is leftmost, at x7.
void DrawRegisterBits(int32_t value, int16_t x7, int16_t y) {
  for (int16_t k = 7; k >= 0; --k) {
    if (value & BitMasks[k]) DrawValue("X", static_cast<int16_t>(x7 + 8 * (7 - k)), y);
  }
}

void DrawFlags() {
  for (int16_t k = 7; k >= 0; --k) {
    if (k == 5 || (cpu.p & BitMasks[k])) {
      DrawValue(kFlagLetters[7 - k], static_cast<int16_t>(320 + 8 * (7 - k)), 56);
    }
  }
}

void DrawJoypad(int16_t buttons, int16_t upX) {
  for (const JoypadSymbol& symbol : kJoypadSymbols) {
    if (buttons & BitMasks[symbol.bit]) {
      DrawValue(symbol.text, static_cast<int16_t>(upX + symbol.offset), 308);
    }
  }
}

// Only on a board that can hold the interrupt request line (one with a
// line counter): the other boards' screen stays as it always was.
void DrawInterruptLine() {
  if (!BoardCountsLines()) return;
  DrawValue(InterruptLineHeld() ? "IRQ: held" : "IRQ: free", 536, 40);
}

void DrawRegisterValues() {
  DrawValue(HexByte(cpu.a), 320, 40);
  DrawValue(HexByte(cpu.x), 376, 40);
  DrawValue(HexByte(cpu.y), 432, 40);
  DrawValue(HexByte(cpu.s), 488, 40);
  DrawInterruptLine();
  DrawValue(HexWord(cpu.pc), 432, 56);
  DrawFlags();
  DrawValue(SignedDecimal(machineClock.cycles), 536, 56);
  DrawValue(SignedDecimal(cpu.frameCount), 352, 124);
  DrawRegisterBits(ppu.control, 496, 124);
  DrawRegisterBits(ppu.mask, 352, 140);
  DrawRegisterBits(ppu.status, 488, 140);
  DrawValue(HexByte(ppu.spriteAddress), 376, 156);
  DrawValue(ThreeDigitDecimal(ppu.scrollX), 472, 156);
  DrawValue(ThreeDigitDecimal(ppu.scrollY), 504, 156);
  DrawValue(HexWord(ppu.vramAddress), 600, 156);
}

// Acts on one key; false when no key was waiting.
bool HandleKey(const std::string& key) {
  if (key.empty()) return false;
  static const std::string kF1 = ExtendedKey(kScanF1);
  static const std::string kF2 = ExtendedKey(kScanF1 + 1);
  static const std::string kF4 = ExtendedKey(kScanF1 + 3);
  static const std::string kF9 = ExtendedKey(kScanF1 + 8);
  if (key == kF1) {
    EnterConsoleScreen();
    SetConsolePictureShown(true);
    debuggerMode = DebuggerMode::ConsolePicture;
  } else if (key == kF2) {
    debuggerMode = DebuggerMode::RunToFrameEnd;
  } else if (key >= kF4 && key <= kF9) {
    // A range on the key text, so only two-byte keys from F4 to F9 match.
    EditWatchSlot(static_cast<int16_t>(static_cast<uint8_t>(key[1]) - (kScanF1 + 3)));
  } else if (const JoypadKey* joypadKey = FindJoypadKey(key)) {
    int16_t& buttons = JoypadButtons(*joypadKey);
    buttons = static_cast<int16_t>(buttons ^ joypadKey->button);
  } else if (key == std::string(1, kKeyEscape)) {
    Shutdown();
  }
  return true;
}

}  // namespace

void BuildDebuggerScreen() {
  SetConsolePictureShown(false);
  SetVideoMode(VideoMode::Vga640x480);
  ClearScreen();
  SetInterfacePalette();
  DrawPicture(kActualSize, "QUAZMIR.bmp", 11, 320, 344);
  DrawText(kHeadingFont, "QUAZMIR v0.20 -- " + std::string(kMakersNotice), 0, 464, kTitleColour);
  DrawPanel(kWindowStyle, 0, 0, 267, 287);
  DrawPanel(kPanelStyleFrame, 288, 0, 639, 79);
  DrawPanel(kPanelStyleFrame, 288, 100, 639, 179);
  DrawPanel(kPanelStyleFrame, 288, 200, 639, 263);
  DrawPanel(kPanelStyleFrame, 288, 284, 639, 331);
  for (const Box& box : kPanelInteriors) FillArea(box);
  DrawText(kHeadingFont, "NES output screen", 6, 4, kTextColour);
  DrawText(kHeadingFont, "NES 6502 CPU", 296, 8, kTextColour);
  DrawText(kHeadingFont, cartridgeName, 6, 268, kTextColour);
  DrawText(kHeadingFont, "NES PPU", 296, 108, kTextColour);
  DrawText(kHeadingFont, "Memory Contents", 296, 208, kTextColour);
  DrawText(kHeadingFont, "Controller Status", 296, 292, kTextColour);
  DrawText(kFont, "(buttons are toggled)", 464, 292, kTextColour);
}

void RefreshDebuggerPanels() {
  for (const Box& box : kValueAreas) FillArea(box);
  for (const Label& label : kLabels) DrawText(kFont, label.text, label.x, label.y, kTextColour);
  DrawInstructionLine();
  DrawRegisterValues();
  DrawWatchSlots();
  DrawJoypad(controllers.buttons1, kJoypad1X);
  DrawJoypad(controllers.buttons2, kJoypad2X);
}

void DebuggerStep() {
  if (debuggerMode == DebuggerMode::BuildScreen) {
    BuildDebuggerScreen();
    debuggerMode = DebuggerMode::Stepping;
  }
  RefreshDebuggerPanels();
  // The machine stands still while this waits: no cycles, no frame end.
  // Both bytes of an extended key are upper-cased, so a scan code that falls
  // on a lower-case letter acts as the key of the upper-case code (Alt+F1,
  // 104, as the up arrow, 72).
  while (!HandleKey(UpperAscii(ReadKey()))) {
  }
}

}  // namespace quazmir
