// The MMC3 board: its bank registers in both modes, the arrangement, the
// work RAM's enable and protection, the line counter and its clocks
// through $2006.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/cpu_state.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/ppu_state.h"
#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

constexpr int32_t kBank8 = 8192;
constexpr int32_t kBank1 = 1024;

class Mmc3Test : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    OpenStoreFiles();
  }
  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // An MMC3 cartridge with 16 KB program banks and 8 KB character banks as
  // given; the first byte of every 8 KB program bank is its number, of
  // every 1 KB character bank $80 plus its number.
  static void Insert(int programBanks16, int characterBanks8, uint8_t flags7 = 0,
                     uint8_t byte8 = 0) {
    const std::array<uint8_t, kCartridgeHeaderSize> bytes{'N',
                                                          'E',
                                                          'S',
                                                          0x1A,
                                                          static_cast<uint8_t>(programBanks16),
                                                          static_cast<uint8_t>(characterBanks8),
                                                          0x40,
                                                          flags7,
                                                          byte8};
    SelectBoard(ParseCartridgeHeader(bytes));
    for (int bank = 0; bank < programBanks16 * 2; ++bank)
      PlaceProgramRom(bank * kBank8, std::vector<uint8_t>{static_cast<uint8_t>(bank)});
    for (int bank = 0; bank < characterBanks8 * 8; ++bank)
      PlaceCharacterRom(bank * kBank1, std::vector<uint8_t>{static_cast<uint8_t>(0x80 + bank)});
  }

  static void Write(int32_t address, int value) {
    machineClock.cycles += 4;  // a store's distance from the last
    int32_t at = address;
    CpuWrite(at, static_cast<int16_t>(value));
  }
  static int Read(int32_t address) {
    int32_t at = address;
    return CpuRead(at);
  }
  static int Pattern(int32_t address) { return ReadStoreAt(PictureSpot(address)); }
};

TEST_F(Mmc3Test, BankRegistersPlaceTheWindowsOfBothModes) {
  struct Case {
    int select;        // $8000 after the registers are loaded
    int program[4];    // the 8 KB banks at $8000, $A000, $C000, $E000
    int character[8];  // the 1 KB banks at $0000, $0400 ... $1C00
  };
  // R0 = 2 (2 KB: 2, 3), R1 = 7 (6, 7: the low bit ignored), R2-R5 = 9, 10,
  // 11, 12, R6 = 3, R7 = 5; 16 program banks of 8 KB and 16 of 1 KB
  // (bank 17 wraps to 1).
  const Case cases[] = {
      {0x00, {3, 5, 14, 15}, {2, 3, 6, 7, 9, 10, 11, 12}},
      {0x40, {14, 5, 3, 15}, {2, 3, 6, 7, 9, 10, 11, 12}},
      {0x80, {3, 5, 14, 15}, {9, 10, 11, 12, 2, 3, 6, 7}},
      {0xC0, {14, 5, 3, 15}, {9, 10, 11, 12, 2, 3, 6, 7}},
  };
  const int values[8] = {2, 7, 9, 10, 11, 12, 3, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "select " << c.select);
    Insert(8, 2);
    for (int r = 0; r < 8; ++r) {
      Write(0x8000, c.select | r);
      Write(0x8001, values[r]);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Read(0x8000 + k * kBank8), c.program[k]) << k;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Pattern(k * kBank1), 0x80 + c.character[k]) << k;
  }
  // Bank numbers wrap to the size present.
  Insert(8, 2);
  Write(0x8000, 6);
  Write(0x8001, 17);
  Write(0x8000, 2);
  Write(0x8001, 17);
  EXPECT_EQ(Read(0x8000), 1);
  EXPECT_EQ(Pattern(0x1000), 0x81);
}

TEST_F(Mmc3Test, A000SelectsTheArrangementAndA001TheWorkRam) {
  Insert(8, 2);
  Write(0xA000, 1);
  EXPECT_EQ(board.mirroring, kMirrorHorizontal);
  Write(0xA000, 0);
  EXPECT_EQ(board.mirroring, kMirrorVertical);
  struct Case {
    int control;  // $A001
    int reads;    // what $6000 reads after 0x5A is written over 0x33
  };
  const Case cases[] = {{0x80, 0x5A}, {0xC0, 0x33}, {0x00, 0x00}, {0x40, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Write(0xA001, 0x80);
    Write(0x6000, 0x33);
    Write(0xA001, c.control);
    Write(0x6000, 0x5A);
    EXPECT_EQ(Read(0x6000), c.reads);
    Write(0xA001, 0x80);
    EXPECT_EQ(Read(0x6000), c.control == 0x80 ? 0x5A : 0x33);  // off keeps what it held
  }
  // A four-screen board keeps its four tables.
  Insert(8, 2, 0);
  board.mirroring = kMirrorFourScreen;
  Write(0xA000, 1);
  EXPECT_EQ(board.mirroring, kMirrorFourScreen);
}

// The counter, step by step: L<n> writes the latch ($C000), R the reload
// ($C001), E turns interrupts on ($E001), D off with the acknowledge
// ($E000); C clocks it and ? only looks. Each C and ? gives 1 while the
// line is held.
TEST_F(Mmc3Test, TheLineCounterHoldsTheLineAsTheFactsSay) {
  struct Case {
    const char* name;
    bool revisionA;
    const char* steps;
    const char* held;
  };
  const Case cases[] = {
      {"ReloadsFromTheLatchThenCountsDown", false, "L3 R E C C C C", "0001"},
      {"CountsThroughZeroByReloading", false, "L2 R E C C C D E C C", "00100"},
      {"LatchWriteAloneDoesNotReload", false, "L5 R E C L1 C C", "000"},
      {"C001MidCountReloadsAtTheNextClock", false, "L4 R E C C R C C C C C", "0000001"},
      {"DisabledNeverHolds", false, "L1 R C C E C C", "0001"},
      {"AcknowledgeReleasesAndOnDoesNotHold", false, "L1 R E C C D ? E ? C C", "010001"},
      {"LatchOfZeroHoldsAtEveryClock", false, "L0 R E C D E C D E C", "111"},
      {"ReloadDuringCountingTakesTheNewLatch", false, "L5 R E C C L2 R C C C", "00001"},
      {"CounterRunsWhileDisabled", false, "L3 R C C C E C", "0001"},
      {"RevisionACountingToZeroHolds", true, "L2 R E C C C", "001"},
      {"RevisionALatchOfZeroHoldsOnlyAtAnAskedReload", true, "L0 R E C D E C C R C", "1001"},
      {"RevisionBLatchOfZeroAfterAReloadHolds", false, "L0 R E C D E C", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Insert(8, 2, c.revisionA ? 0x08 : 0, c.revisionA ? 0x40 : 0);
    ASSERT_EQ(board.revisionA, c.revisionA);
    std::string held;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      switch (step[0]) {
        case 'L':
          Write(0xC000, std::stoi(step.substr(1)));
          break;
        case 'R':
          Write(0xC001, 0);
          break;
        case 'E':
          Write(0xE001, 0);
          break;
        case 'D':
          Write(0xE000, 0);
          break;
        case 'C':
          ClockLineCounter();
          [[fallthrough]];
        default:
          held += InterruptLineHeld() ? '1' : '0';
      }
    }
    EXPECT_EQ(held, c.held);
    ResetInterruptLine();
  }
}

// With the picture off, a rise of A12 through $2006 clocks the counter
// when A12 stayed low for three cycles or more.
TEST_F(Mmc3Test, A12RisesThroughThePictureAddressClockTheCounter) {
  struct Case {
    int32_t lowCycles;  // between the fall and the rise
    int mask;           // $2001
    bool clocks;
  };
  const Case cases[] = {{3, 0x00, true}, {10, 0x00, true}, {2, 0x00, false}, {10, 0x18, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lowCycles << " cycles, mask " << c.mask);
    Insert(8, 2);
    ppu = {};
    ppu.mask = c.mask;
    Write(0xC000, 0);  // a latch of 0: every clock holds the line
    Write(0xC001, 0);
    Write(0xE001, 0);
    // The design's $2006 takes a high byte then a low byte: $10 $00 is $1000.
    int32_t at = 0x2006;
    machineClock.cycles = 100;
    CpuWrite(at, 0x10);
    CpuWrite(at, 0x00);
    Write(0xE000, 0);  // that first rise came after a long low: acknowledged
    Write(0xE001, 0);
    machineClock.cycles = 200;
    at = 0x2006;
    CpuWrite(at, 0x00);
    CpuWrite(at, 0x00);  // A12 falls
    machineClock.cycles = 200 + c.lowCycles;
    CpuWrite(at, 0x10);
    CpuWrite(at, 0x00);  // and rises
    EXPECT_EQ(InterruptLineHeld(), c.clocks);
    ResetInterruptLine();
  }
}

// A state read from outside is checked register by register.
TEST_F(Mmc3Test, AStateFromOutsideHasItsRegistersInRange) {
  Insert(8, 2);
  // Every store file large enough: only the registers are in question.
  const auto fileBytes = [](int16_t) { return int64_t{1} << 20; };
  ASSERT_EQ(BoardProblem(board, fileBytes), "");
  struct Case {
    int index;  // in board.registers, or 8 + k for board.banks[k]
    int16_t value;
    const char* problem;
  };
  const Case cases[] = {
      {2, 256, "board.registers of MMC3 hold a byte out of range"},
      {4, 2, "board.registers of MMC3 hold a flag out of range"},
      {7, -4, "board.registers of MMC3 hold a cycle out of range"},
      {8 + 6, 300, "board.banks 300 is no bank"},
  };
  for (const Case& c : cases) {
    BoardState candidate = board;
    (c.index < 8 ? candidate.registers[c.index] : candidate.banks[c.index - 8]) = c.value;
    EXPECT_EQ(BoardProblem(candidate, fileBytes), c.problem);
  }
}

}  // namespace
}  // namespace quazmir
