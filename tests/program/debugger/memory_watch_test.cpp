/*
 * Drives the debugger's memory watch slots and compares the pixels they leave on the screen with
 * text drawn at fixed places. A test puts known bytes into the store, sets slots directly or
 * through queued keys, then draws and checks the two watch rows. Kind 0 is an empty slot, 1 a
 * processor address, 2 picture memory and 3 sprite memory. Slots 0 to 2 stand at x 296, 408 and
 * 520 in the row at y 224, slots 3 to 5 below them at y 240.
 */
#include "program/debugger/memory_watch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/picture/ppu_state.h"
#include "machine/store/memory_store.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/debugger/debugger.h"
#include "support/program/debugger_screen.h"

namespace quazmir {
namespace {

using test::AreaShows;
using test::ScreenArea;
using test::Text;

// Corners x1, y1, x2, y2, both ends included: 344 by 36 pixels.
constexpr ScreenArea kWatchRows = {292, 224, 635, 259};

class MemoryWatchTest : public test::DebuggerScreenTest {
 protected:
  void SetUp() override {
    DebuggerScreenTest::SetUp();
    OpenStore();
    // A known colour under the slots lets a test tell an undrawn slot from a drawn one.
    FillBox(kWatchRows.x1, kWatchRows.y1, kWatchRows.x2, kWatchRows.y2, 13);
  }
};

// A failed ASSERT returns from this helper only; the calling test goes on.
void PushKeys(std::initializer_list<std::string> keys) {
  for (const std::string& key : keys) ASSERT_TRUE(PushKey(key));
}

const std::string kEnter(1, kKeyEnter);

TEST_F(MemoryWatchTest, SlotsStartEmpty) {
  for (const WatchSlot& slot : watchSlots) {
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(slot.address, 0);
  }
}

TEST_F(MemoryWatchTest, SlotsShowTheStoreBytesWithoutAddressDecoding) {
  WriteStore(StoreFile::WorkRam, 0x0010, 0x3F);
  WriteStore(StoreFile::WorkRam, 0x07FF, 0x99);
  WriteStore(StoreFile::ProgramRom, 0xFFFC, 0x34);
  WriteStore(StoreFile::PictureMemory, 0x2400, 0x5A);
  WriteStore(StoreFile::SpriteMemory, 0xFF, 0xC3);
  ppu.status = 0x80;
  watchSlots[0] = {1, 0x0810};  // folds onto $0010
  watchSlots[1] = {1, 0x2002};  // not shown, and the status is not read
  watchSlots[2] = {1, 0xFFFC};
  watchSlots[3] = {2, 0x2400};  // no name-table mirroring
  watchSlots[4] = {3, 0xFF};
  // $1FFF & $07FF is $07FF, the last byte of work RAM, hence 99.
  watchSlots[5] = {1, 0x1FFF};
  DrawWatchSlots();
  EXPECT_TRUE(AreaShows(kWatchRows, [] {
    Text("ram$0810:3F", 296, 224);
    Text("rom$FFFC:34", 520, 224);
    Text("ppu$2400:5A", 296, 240);
    Text("spr$FF:C3", 408, 240);
    Text("ram$1FFF:99", 520, 240);
  }));
  // A processor read of $2002 would clear bit 7, so 0x80 must survive the drawing.
  EXPECT_EQ(ppu.status, 0x80);
}

// On a switching board the slots show the banks switched in now and the
// cartridge's work RAM: what the processor and the picture read there.
TEST_F(MemoryWatchTest, SlotsFollowTheBoardsBanks) {
  // Byte 4 counts 16 KB program units, byte 5 counts 8 KB character units, and the high half of
  // byte 6 holds mapper 1's low bits.
  const std::array<uint8_t, kCartridgeHeaderSize> header{'N', 'E', 'S', 0x1A, 4, 2, 0x10};
  SelectBoard(ParseCartridgeHeader(header));  // MMC1: 64 KB, 16 KB of character ROM
  PlaceProgramRom(2 * 16384, std::vector<uint8_t>{0xB2});
  PlaceCharacterRom(3 * 4096 + 5, std::vector<uint8_t>{0xC3});
  WriteStoreAt({StoreFile::WorkRam, kWorkRamStoreOffset + 0x10}, uint8_t{0x6E});
  // Program bank 2 at $8000; two 4 KB character banks, bank 3 at $0000.
  for (const auto& [address, value] : {std::pair{0x8000, 0x1C}, {0xE000, 2}, {0xA000, 3}}) {
    // The board takes a register serially, lowest bit first, and the fifth write loads it: 0x1C
    // goes out as 0, 0, 1, 1, 1.
    for (int bit = 0; bit < 5; ++bit)
      WriteCartridge(address, static_cast<uint8_t>((value >> bit) & 1), 0);
  }
  watchSlots[0] = {1, 0x8000};
  watchSlots[1] = {1, 0x6010};
  watchSlots[2] = {2, 0x0005};
  DrawWatchSlots();
  EXPECT_TRUE(AreaShows(kWatchRows, [] {
    Text("rom$8000:B2", 296, 224);
    Text("ram$6010:6E", 408, 224);
    Text("ppu$0005:C3", 520, 224);
  }));
}

TEST_F(MemoryWatchTest, TwoSlotsOnOneByteAreBothShown) {
  WriteStore(StoreFile::SpriteMemory, 0x04, 0x00);
  watchSlots[3] = {3, 0x04};
  watchSlots[4] = {3, 0x04};
  DrawWatchSlots();
  EXPECT_TRUE(AreaShows(kWatchRows, [] {
    Text("spr$04:00", 296, 240);
    Text("spr$04:00", 408, 240);
  }));
}

TEST_F(MemoryWatchTest, UnmappedProcessorAddressesShowNothing) {
  for (int32_t address : {0x2000, 0x4016, 0x7FFF}) {
    watchSlots[0] = {1, address};
    DrawWatchSlots();
    // Only the panel grey: nothing drawn over it.
    for (int y = kWatchRows.y1; y <= kWatchRows.y2; ++y) {
      // ASSERT stops at the first wrong pixel instead of reporting up to 12384 of them.
      for (int x = kWatchRows.x1; x <= kWatchRows.x2; ++x) ASSERT_EQ(GetPixel(x, y), 13) << address;
    }
  }
}

TEST_F(MemoryWatchTest, EditingTakesTheKindThenTheHexAddress) {
  const struct {
    std::vector<std::string> keys;
    int32_t kind;
    int32_t address;
  } cases[] = {
      {{"c", "0", "8", "1", "0", kEnter}, 1, 0x0810},
      {{"P", "2", "4", "0", "0", kEnter}, 2, 0x2400},
      {{"s", "f", "f", kEnter}, 3, 0xFF},       // lower-case hex
      {{"C", "1", "G", kEnter}, 1, 0x1},        // ends at the first non-digit
      {{"C", " ", "1", kEnter}, 1, 0x0},        // a blank ends it too
      {{"p", kEnter}, 2, 0x0},                  // Enter at once
      {{"S", "1", "2", "3", kEnter}, 3, 0x12},  // two digits at most
      {{"C", "f", "F", "f", "F", "1", kEnter}, 1, 0xFFFF},
      // Keys other than C, P and S do not choose, Esc included.
      {{"x", std::string(1, kKeyEscape), ExtendedKey(kScanF1), "p", "1", kEnter}, 2, 0x1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " address " << c.address);
    // The stale address shows that an edit without digits stores 0 rather than keeping 0x1234.
    watchSlots[1] = {0, 0x1234};
    for (const std::string& key : c.keys) ASSERT_TRUE(PushKey(key));
    EditWatchSlot(1);
    EXPECT_EQ(watchSlots[1].kind, c.kind);
    EXPECT_EQ(watchSlots[1].address, c.address);
    // Surplus keys, such as the 3 after S 1 2, must be consumed too, or they would reach the next
    // reader.
    EXPECT_EQ(KeyBufferCount(), 0);
  }
  EXPECT_EQ(watchSlots[0].kind, 0);
  EXPECT_EQ(watchSlots[2].kind, 0);
}

TEST_F(MemoryWatchTest, TheDialogClearsBothRowsAndAsksForTheAddress) {
  watchSlots[0] = {3, 0x10};
  watchSlots[4] = {3, 0x20};
  DrawWatchSlots();
  PushKeys({"S", kEnter});
  // The edit returns with its prompt still on the screen; the slots come back only when they are
  // drawn again.
  EditWatchSlot(0);
  EXPECT_TRUE(
      AreaShows({296, 224, 595, 255}, [] { Text("Enter the address in hexadecimal:", 296, 232); }));
}

TEST_F(MemoryWatchTest, AnEditedSlotShowsAtTheNextRefresh) {
  WriteStore(StoreFile::WorkRam, 0x0010, 0x3F);
  PushKeys({ExtendedKey(kScanF1 + 7), "c", "1", "0", kEnter});  // F8: slot 4
  DebuggerStep();
  // The refresh must follow the step, which takes the keys and sets the slot.
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kWatchRows, [] { Text("ram$0010:3F", 408, 240); }));
}

}  // namespace
}  // namespace quazmir
