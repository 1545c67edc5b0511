/*
 * Checks the debugger screen and its keyboard commands one step at a time, without a cartridge
 * image. The panel tests set processor, picture and controller state directly, call
 * RefreshDebuggerPanels and compare an area of the screen with text drawn at fixed pixel
 * positions. The key tests queue keys first, then make one DebuggerStep in stepping mode and look
 * at the buttons, the watch slots and the mode it leaves. Both groups work on the same
 * program-wide state, so a test that calls the step twice must clear what it wants to start from.
 */
#include "program/debugger/debugger.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/store/memory_store.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/debugger/memory_watch.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "support/platform/scripted_host.h"
#include "support/program/debugger_screen.h"

namespace quazmir {
namespace {

using test::AreaShows;
using test::ScreenArea;
using test::Text;

// Left, top, right and bottom in pixels, the last two inclusive. Characters are 8 wide and 16
// high, so the three CPU lines start at y 24, 40 and 56.
constexpr ScreenArea kCpuValues = {292, 24, 635, 75};
constexpr ScreenArea kPpuValues = {292, 124, 635, 175};
constexpr ScreenArea kJoypadValues = {292, 308, 635, 327};
// Eight cells of 8 pixels, from bit 7 at x 320 to bit 0 at x 376.
constexpr ScreenArea kFlagCells = {320, 56, 383, 71};

class DebuggerTest : public test::DebuggerScreenTest {};

// Draws the fixed text of the panel, which the expected values are then drawn over. The columns
// follow from the string: the eight underscores start after three characters, at 296 + 3 * 8 =
// 320.
void CpuLabels() {
  Text("$    :", 296, 24);
  Text("A:     X:     Y:     S:", 296, 40);
  Text("P: ________  PC:       Cycles:", 296, 56);
}

// The bit fields start at x 496 for $2000, 352 for $2001 and 488 for $2002. A set bit n is
// expected at the field's start + 8 * (7 - n).
void PpuLabels() {
  Text("Frames:           $2000: ________", 296, 124);
  Text("$2001: ________  $2002: ________", 296, 140);
  Text("SPR-RAM: $    Scroll:    /     VRAM: $", 296, 156);
}

TEST_F(DebuggerTest, CpuPanelShowsTheInstructionRegistersAndCycles) {
  // The panel pairs the address of the instruction just run with the PC after it: $C012 plus three
  // bytes gives $C015.
  cpu.previousPc = 0xC012;
  cpu.opcode = 0xBD;
  cpu.operand1 = 0x00;
  cpu.operand2 = 0x03;
  // The mnemonic comes from the operation code, not the opcode: $AD names LDA, while group 29
  // selects the "address, X" form. The operand bytes are low byte first, so 00 and 03 read as
  // $0300.
  cpu.operation = 0xAD;
  cpu.opcodeGroup = 29;
  cpu.a = 0x12;
  cpu.x = 0x05;
  cpu.y = 0xFF;
  cpu.s = 0xFD;
  cpu.p = 0;
  cpu.pc = 0xC015;
  machineClock.cycles = 12;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kCpuValues, [] {
    CpuLabels();
    Text("C012", 304, 24);
    Text("BD", 352, 24);
    Text("00", 376, 24);
    Text("03", 400, 24);
    Text("LDA $0300, X", 432, 24);
    Text("12", 320, 40);
    Text("05", 376, 40);
    Text("FF", 432, 40);
    Text("FD", 488, 40);
    Text("C015", 432, 56);
    Text("1", 336, 56);  // bit 5 shows whatever its value
    Text("1", 544, 56);  // the cycle count, after a blank at 536
    Text("2", 552, 56);
  }));
}

// The interrupt request line shows only on a board that can hold it: the
// CPU panel of every other board is exactly the panel it always was.
TEST_F(DebuggerTest, TheInterruptLineShowsOnlyOnABoardThatHasOne) {
  // The first two rows hold the line on boards that must not show it, so an empty text there
  // proves that the board kind decides and not the line.
  const struct {
    int16_t kind;
    bool held;
    const char* text;  // at (536, 40), "" for nothing
  } cases[] = {{kBoardFixed, true, ""},
               {kBoardMmc1, true, ""},
               {kBoardMmc3, false, "IRQ: free"},
               {kBoardMmc3, true, "IRQ: held"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    board.kind = c.kind;
    // A line held for the previous row would otherwise still be held in the "IRQ: free" row.
    ResetInterruptLine();
    if (c.held) HoldInterruptLine(kLineHeldByBoard);
    RefreshDebuggerPanels();
    constexpr ScreenArea kRegisterRow = {292, 40, 635, 55};
    EXPECT_TRUE(AreaShows(kRegisterRow, [&] {
      Text("A:     X:     Y:     S:", 296, 40);
      for (const int x : {320, 376, 432, 488}) Text("00", x, 40);
      if (c.text[0] != '\0') Text(c.text, 536, 40);
    }));
  }
  // Puts back the line and the board kind that the loop changed.
  ResetInterruptLine();
  board.kind = kBoardFixed;
}

TEST_F(DebuggerTest, AllFlagLettersShowForPOf255) {
  // 255 sets every bit, so each cell has its letter, with the constant 1 in the cell of bit 5.
  cpu.p = 255;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kFlagCells, [] {
    Text("________", 320, 56);
    Text("NV1BDIZC", 320, 56);
  }));
}

TEST_F(DebuggerTest, EachFlagLetterSitsOverItsOwnBit) {
  // Each x is 320 + 8 * (7 - bit): B is bit 4, so 320 + 24 = 344. Bit 5 has no row because its
  // cell shows 1 in every case.
  const struct {
    int16_t p;
    const char* letter;
    int x;
  } cases[] = {{0x80, "N", 320}, {0x40, "V", 328}, {0x10, "B", 344}, {0x08, "D", 352},
               {0x04, "I", 360}, {0x02, "Z", 368}, {0x01, "C", 376}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    cpu.p = c.p;
    RefreshDebuggerPanels();
    EXPECT_TRUE(AreaShows(kFlagCells, [&] {
      Text("________", 320, 56);
      Text("1", 336, 56);
      Text(c.letter, c.x, 56);
    }));
  }
}

// BRK pushes B and RTI pulls it back: the P field shows no B afterwards.
TEST_F(DebuggerTest, NoBFlagShowsAfterBreakThenReturn) {
  OpenStore();
  WriteStore(StoreFile::ProgramRom, 0xC000, 0x00);  // BRK
  WriteStore(StoreFile::ProgramRom, 0xE000, 0x40);  // RTI
  // The BRK vector, low byte first: $E000, where the RTI lies.
  WriteStore(StoreFile::ProgramRom, 0xFFFE, 0x00);
  WriteStore(StoreFile::ProgramRom, 0xFFFF, 0xE0);
  cpu.pc = 0xC000;
  cpu.s = 0xFF;
  // Carry is set so that the test also sees a flag survive the push and the pull.
  cpu.p = 0x20 | kFlagC;
  machineClock.cycles = 0;
  ProcessorPass();
  ProcessorPass();
  // BRK pushes its own address plus 2, so RTI returns to $C002 and not $C001. This confirms that
  // both instructions ran before the flags are judged.
  ASSERT_EQ(cpu.pc, 0xC002);
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kFlagCells, [] {
    Text("________", 320, 56);
    Text("1", 336, 56);
    Text("C", 376, 56);
  }));
}

TEST_F(DebuggerTest, PpuPanelShowsFramesRegisterBitsAndAddresses) {
  cpu.frameCount = 1234;
  ppu.control = 128;
  ppu.mask = 0x18;
  // $41 is bits 6 and 0, one near each end of the field, which would expose a reversed bit order.
  ppu.status = 0x41;
  ppu.spriteAddress = 0x0A;
  ppu.scrollX = 5;
  ppu.scrollY = 240;
  ppu.vramAddress = 0x2345;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kPpuValues, [] {
    PpuLabels();
    // The frame count has a blank before its four digits. The scroll values are decimal with
    // leading zeros to three digits, while the addresses are hexadecimal.
    Text(" 1234", 352, 124);
    Text("X", 496, 124);  // $2000 bit 7
    Text("X", 376, 140);  // $2001 bit 4
    Text("X", 384, 140);  // $2001 bit 3
    Text("X", 496, 140);  // $2002 bit 6
    Text("X", 544, 140);  // $2002 bit 0
    Text("0A", 376, 156);
    Text("005", 472, 156);
    Text("240", 504, 156);
    Text("2345", 600, 156);
  }));
}

TEST_F(DebuggerTest, JoypadPanelShowsTheSymbolsOfPressedButtons) {
  controllers.buttons1 = 16 | 1;  // Up and A
  // All eight buttons at once. The symbols of the second pad sit 184 pixels right of those of the
  // first, for example Sel at 544 against 360.
  controllers.buttons2 = 255;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kJoypadValues, [] {
    Text("p1:", 296, 308);
    Text("p2:", 472, 308);
    Text("\x18", 320, 308);
    Text("A", 440, 308);
    Text("\x18\x1B\x1A\x19", 504, 308);
    Text("Sel", 544, 308);
    Text("Str", 576, 308);
    Text("B", 608, 308);
    Text("A", 624, 308);
  }));
}

TEST_F(DebuggerTest, JoypadOneSymbolsEachHaveTheirPlace) {
  controllers.buttons1 = 255;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kJoypadValues, [] {
    Text("p1:", 296, 308);
    Text("p2:", 472, 308);
    Text("\x18\x1B\x1A\x19", 320, 308);
    Text("Sel", 360, 308);
    Text("Str", 392, 308);
    Text("B", 424, 308);
    Text("A", 440, 308);
  }));
}

TEST_F(DebuggerTest, RefreshClearsWhatThePreviousRefreshShowed) {
  // The first refresh fills the cells with as much as they can show, so that anything the second
  // one fails to erase remains visible under the smaller values.
  cpu.p = 255;
  cpu.a = 0xEE;
  controllers.buttons2 = 255;
  RefreshDebuggerPanels();
  cpu.p = 0;
  cpu.a = 0;
  controllers.buttons2 = 0;
  RefreshDebuggerPanels();
  EXPECT_TRUE(AreaShows(kFlagCells, [] {
    Text("________", 320, 56);
    Text("1", 336, 56);
  }));
  EXPECT_TRUE(AreaShows({320, 40, 335, 55}, [] { Text("00", 320, 40); }));
  EXPECT_TRUE(AreaShows(kJoypadValues, [] {
    Text("p1:", 296, 308);
    Text("p2:", 472, 308);
  }));
}

// Keys ---------------------------------------------------------------------

std::string Extended(uint8_t scan) { return ExtendedKey(scan); }

// One DebuggerStep on the keys given, in stepping mode.
void StepWithKeys(std::initializer_list<std::string> keys) {
  // All keys are queued before the step, because a command such as a slot edit reads its further
  // keys within the same DebuggerStep. A failed ASSERT returns from this helper only, without
  // stepping, and the calling test goes on.
  for (const std::string& key : keys) ASSERT_TRUE(PushKey(key));
  debuggerMode = DebuggerMode::Stepping;
  DebuggerStep();
}

TEST_F(DebuggerTest, JoypadKeysToggleTheirButtons) {
  const struct {
    std::string key;
    int pad;
    int16_t bit;
  } cases[] = {
      {Extended(kScanUp), 1, 16},
      {Extended(kScanLeft), 1, 64},
      {Extended(kScanRight), 1, 128},
      {Extended(kScanDown), 1, 32},
      {"V", 1, 4},
      {"v", 1, 4},
      {"B", 1, 8},
      {"N", 1, 2},
      {"m", 1, 1},
      {"W", 2, 16},
      {"a", 2, 64},
      {"S", 2, 32},
      {"d", 2, 128},
      {"1", 2, 4},
      {"2", 2, 8},
      {"3", 2, 2},
      {"4", 2, 1},
      {Extended(kScanAltF1), 1, 16},  // 104 is "h", and "H" is 72, the up arrow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key code " << int(uint8_t(c.key.back())));
    controllers.buttons1 = 0;
    controllers.buttons2 = 0;
    StepWithKeys({c.key});
    // References, not copies, so the check after the second step reads the new state.
    int16_t& pressed = c.pad == 1 ? controllers.buttons1 : controllers.buttons2;
    int16_t& other = c.pad == 1 ? controllers.buttons2 : controllers.buttons1;
    EXPECT_EQ(pressed, c.bit);
    EXPECT_EQ(other, 0);
    // The same key again must release the button, which shows that the bit is toggled and not just
    // set.
    StepWithKeys({c.key});
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
  }
}

TEST_F(DebuggerTest, EachStepTakesExactlyOneKey) {
  ASSERT_TRUE(PushKey("V"));
  ASSERT_TRUE(PushKey("M"));
  // Adds no key of its own: the step takes the V (bit 4) and leaves the M in the buffer.
  StepWithKeys({});
  EXPECT_EQ(controllers.buttons1, 4);
  EXPECT_EQ(KeyBufferCount(), 1);
}

TEST_F(DebuggerTest, OtherKeysOnlyLetOneInstructionRun) {
  // F3 and F10 are here as the neighbours of F4 to F9, the keys that edit slots.
  for (const std::string& key :
       {std::string(" "), std::string("Q"), std::string(1, kKeyEnter), Extended(kScanF1 + 2),
        Extended(kScanF1 + 9), Extended(kScanHome)}) {
    StepWithKeys({key});
    EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
    EXPECT_EQ(controllers.buttons1, 0);
    EXPECT_EQ(controllers.buttons2, 0);
    for (const auto& slot : watchSlots) EXPECT_EQ(slot.kind, 0);
  }
  // Ignored keys are still taken out of the buffer, otherwise they would be read by a later step.
  EXPECT_EQ(KeyBufferCount(), 0);
}

TEST_F(DebuggerTest, F2RunsToTheFrameEnd) {
  StepWithKeys({Extended(kScanF1 + 1)});
  EXPECT_EQ(debuggerMode, DebuggerMode::RunToFrameEnd);
}

TEST_F(DebuggerTest, F1LeavesForTheConsoleScreen) {
  StepWithKeys({Extended(kScanF1)});
  EXPECT_EQ(debuggerMode, DebuggerMode::ConsolePicture);
  EXPECT_NE(CurrentVideoMode(), VideoMode::Vga640x480);
  EXPECT_TRUE(ConsolePictureShown());
}

TEST_F(DebuggerTest, FunctionKeysF4ToF9EditTheirSlot) {
  for (int16_t slot = 0; slot < 6; ++slot) {
    SCOPED_TRACE(slot);
    // Slot 0 is F4 and slot 5 is F9. "C" gives kind 1, and the digits are read as hexadecimal up
    // to ENTER.
    StepWithKeys({Extended(static_cast<uint8_t>(kScanF1 + 3 + slot)), "C", "1", "2", "3",
                  std::string(1, kKeyEnter)});
    EXPECT_EQ(watchSlots[slot].kind, 1);
    EXPECT_EQ(watchSlots[slot].address, 0x123);
    EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
  }
}

TEST_F(DebuggerTest, CtrlF6ActsAsF9AfterUpperCaseConversion) {
  // Scan code 99 is "c", which becomes "C", 67, the code of F9.
  StepWithKeys({Extended(99), "S", "7", std::string(1, kKeyEnter)});
  // Kind 3 is what "S" selects, and slot 5 belongs to F9.
  EXPECT_EQ(watchSlots[5].kind, 3);
  EXPECT_EQ(watchSlots[5].address, 7);
}

// The keyboard gets no key for the first 49 reads.
TEST_F(DebuggerTest, WaitsUntilAKeyArrives) {
  test::ScriptedHost host;
  host.clock = 0;
  host.Idle(49);
  host.Key("V");
  SetHost(&host);
  debuggerMode = DebuggerMode::Stepping;
  DebuggerStep();
  // The host is a local object, so it must be taken out before the test returns.
  SetHost(nullptr);
  EXPECT_GE(host.keyboardReads, 50);
  EXPECT_EQ(controllers.buttons1, 4);
}

TEST_F(DebuggerTest, EscEndsTheProgram) {
  // The store has to be open beforehand, so that finding it closed at the end shows the shutdown
  // did it.
  OpenStore();
  ASSERT_TRUE(PushKey(std::string(1, kKeyEscape)));
  ASSERT_TRUE(PushKey(" "));  // the key the shutdown waits for
  debuggerMode = DebuggerMode::Stepping;
  EXPECT_THROW(DebuggerStep(), ProgramEnd);
  EXPECT_FALSE(memoryStore.open);
}

}  // namespace
}  // namespace quazmir
