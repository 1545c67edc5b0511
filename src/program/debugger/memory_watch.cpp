// The six watched bytes of the Memory Contents panel. They are read from the
// store files directly, never through the processor's address decoding, so
// watching a byte cannot disturb the machine (no register side effects).
#include "program/debugger/memory_watch.h"

#include <string>

#include "machine/board/board.h"
#include "machine/store/memory_store.h"
#include "platform/host/ascii.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/debugger/hex_text.h"
#include "program/program_state.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"
#include "toolkit/text_field.h"

namespace quazmir {

WatchSlot watchSlots[6];
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetWatchSlots);

namespace {

constexpr int16_t kFont = kFont1OnScreen;
constexpr int16_t kTextColour = kBlack;

constexpr int32_t kKindNone = 0;
constexpr int32_t kKindProcessor = 1;
constexpr int32_t kKindPicture = 2;
constexpr int32_t kKindSprite = 3;

// Both watch rows, cleared by every step of the dialog.
void ClearWatchRows() { FillBox(296, 224, 635, 255, kGrey); }

// Reads one key, letters in upper case, until it is C, P or S. Nothing
// else counts, Esc included: once started, the dialog has to be finished.
char WaitForKindLetter() {
  for (;;) {
    std::string key = ReadKey();
    if (key.size() != 1) continue;
    const char letter = UpperAscii(key[0]);
    if (letter == 'C' || letter == 'P' || letter == 'S') return letter;
  }
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The leading hexadecimal digits of the text as a number; the first other
// character ends it, and a text without leading digits gives 0.
int32_t ParseHexAddress(const std::string& text) {
  int32_t value = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

// The text a slot shows, empty when it shows nothing.
std::string WatchText(const WatchSlot& slot) {
  switch (slot.kind) {
    case kKindProcessor:
      if (slot.address >= 0x0000 && slot.address <= 0x1FFF) {
        uint8_t value = ReadStore(StoreFile::WorkRam, slot.address & 0x7FF);
        return "ram$" + HexWord(slot.address) + ":" + HexByte(value);
      }
      if (slot.address >= kCartridgeBase && slot.address <= 0xFFFF) {
        // Where the board keeps the byte now; nothing where it keeps none.
        const CartridgeSpot where = ProcessorSpot(slot.address);
        if (where.run == 0) return {};
        uint8_t value = ReadStoreAt(where.spot);
        const char* prefix = slot.address >= kProgramRomBase ? "rom$" : "ram$";
        return prefix + HexWord(slot.address) + ":" + HexByte(value);
      }
      return {};  // registers and the unmapped range are not shown
    case kKindPicture: {
      // No name-table mirroring here: the byte at that very offset, and the
      // pattern tables where the board keeps them.
      const StoreSpot spot = slot.address >= 0 && slot.address <= kPatternEnd
                                 ? PictureSpot(slot.address)
                                 : StoreSpot{StoreFile::PictureMemory, slot.address};
      uint8_t value = ReadStoreAt(spot);
      return "ppu$" + HexWord(slot.address) + ":" + HexByte(value);
    }
    case kKindSprite: {
      uint8_t value = ReadStore(StoreFile::SpriteMemory, slot.address);
      return "spr$" + HexByte(slot.address) + ":" + HexByte(value);
    }
    default:
      return {};
  }
}

}  // namespace

void DrawWatchSlots() {
  for (int16_t i = 0; i < 6; ++i) {
    std::string text = WatchText(watchSlots[i]);
    if (text.empty()) continue;
    int16_t x = static_cast<int16_t>(296 + 112 * (i % 3));
    int16_t y = static_cast<int16_t>(224 + 16 * (i / 3));
    DrawText(kFont, text, x, y, kTextColour);
  }
}

void EditWatchSlot(int16_t slot) {
  WatchSlot& watch = watchSlots[slot];
  ClearWatchRows();
  DrawText(kFont, "Press a key to select the address type:", 296, 224, kTextColour);
  DrawText(kFont, "[C]PU, [P]PU, or [S]prite Address", 296, 240, kTextColour);

  int16_t capacity = 4;
  switch (WaitForKindLetter()) {
    case 'C':
      watch.kind = kKindProcessor;
      break;
    case 'P':
      watch.kind = kKindPicture;
      break;
    default:
      watch.kind = kKindSprite;
      capacity = 2;
      break;
  }

  ClearWatchRows();
  DrawText(kFont, "Enter the address in hexadecimal:", 296, 232, kTextColour);
  watch.address = ParseHexAddress(ReadTextField(600, 232, capacity));
}

void ResetWatchSlots() {
  for (WatchSlot& slot : watchSlots) slot = {kKindNone, 0};
}

}  // namespace quazmir
