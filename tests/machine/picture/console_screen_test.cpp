/*
 * Checks the entry to the 320 by 240 console screen and the wait for vertical retraces by reading
 * back VGA registers, plane bytes and DAC entries. The screen has two pages of 19200 bytes in each
 * plane, and backPage tells EnterConsoleScreen which one to draw on while the other is shown. The
 * retrace tests put a scripted host in place, which supplies the retrace bit and counts how often
 * it is read.
 */
#include "machine/picture/console_screen.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/host/host.h"
#include "platform/vga/display.h"
#include "support/machine/video_fixture.h"
#include "support/platform/scripted_host.h"

namespace quazmir::test {
namespace {

using ConsoleScreenTest = VideoTest;

TEST_F(ConsoleScreenTest, BackPageZeroShowsPageOneAndDrawsPageZero) {
  backPage = 0;
  EnterConsoleScreen();
  // The start address is 79 * 256 + 0 = 20224, the first byte of page 1 in each plane.
  EXPECT_EQ(CrtcRegister(0x0C), 79);
  EXPECT_EQ(CrtcRegister(0x0D), 0);
  EXPECT_EQ(drawingPage, 0xA000);
  EXPECT_EQ(backPage, 0);
}

TEST_F(ConsoleScreenTest, NonZeroBackPageShowsPageZeroAndDrawsPageOne) {
  // Page 1 is drawn for a value other than 0, whatever its sign; FlipPages leaves -1.
  for (int16_t value : {int16_t{-1}, int16_t{1}}) {
    backPage = value;
    EnterConsoleScreen();
    EXPECT_EQ(CrtcRegister(0x0C), 0) << value;
    // A4F0h is 4F0h = 1264 paragraphs above A000h, and 1264 * 16 = 20224 bytes.
    EXPECT_EQ(drawingPage, 0xA4F0) << value;
    EXPECT_EQ(backPage, value);
  }
}

TEST_F(ConsoleScreenTest, ProgramsTheUnchainedTwoPageMode) {
  EnterConsoleScreen();
  EXPECT_EQ(CurrentVideoMode(), VideoMode::Mode13h);
  EXPECT_EQ(SequencerRegister(0x04), 0x06);
  EXPECT_EQ(SequencerRegister(0x02), 0x0F);
  EXPECT_EQ(SequencerRegister(0x00), 0x03);
  // DFh in 12h with bit 1 of 07h as bit 8 gives 1DFh = 479, the last scan line; 41h in 09h shows
  // each row twice, which leaves 240 rows. Bit 7 of 11h ends up set, so the lock is back on.
  struct Register {
    int index;
    int value;
  };
  // 06h and 07h are only writable once bit 7 of 11h has been cleared.
  for (Register r : std::vector<Register>{{0x06, 0x0D},
                                          {0x07, 0x3E},
                                          {0x09, 0x41},
                                          {0x10, 0xEA},
                                          {0x11, 0xAC},
                                          {0x12, 0xDF},
                                          {0x14, 0x00},
                                          {0x15, 0xE7},
                                          {0x16, 0x06},
                                          {0x17, 0xE3}}) {
    EXPECT_EQ(CrtcRegister(r.index), r.value) << "CRTC " << r.index;
  }
}

TEST_F(ConsoleScreenTest, ClearsBothPagesInEveryPlane) {
  EnterConsoleScreen();
  // Map mask 0Fh sends each poke to all four planes, so the second entry has something to clear in
  // each of them.
  OutPort(0x3C4, 2);
  OutPort(0x3C5, 0x0F);
  for (uint16_t offset : std::initializer_list<uint16_t>{0, 19199, 19200, 20224, 39423})
    PokeVideo(0xA000, offset, 0x5A);
  EnterConsoleScreen();
  for (int plane = 0; plane < 4; ++plane) {
    for (int offset : {0, 19199, 19200, 20224, 39423}) {
      EXPECT_EQ(PlaneByte(plane, offset), 0) << plane << ":" << offset;
    }
  }
}

TEST_F(ConsoleScreenTest, LoadsTheConsoleColoursIntoDacEntriesOneToSeventy) {
  EnterConsoleScreen();
  struct Entry {
    int entry;
    int red, green, blue;
  };
  // Console colour n goes to entry n + 1, its components divided by 4 to fit the DAC's six bits.
  for (Entry e : std::vector<Entry>{
           {0, 0, 0, 0},      // not loaded: the mode's black
           {1, 29, 29, 29},   // console colour 00h: 117 div 4
           {2, 9, 6, 35},     // 39, 27, 143: the division truncates
           {16, 0, 0, 0},     // colour 0Fh, a black of the console
           {33, 63, 63, 63},  // colour 20h
           {42, 32, 52, 4},   // colour 29h: 131, 211, 19
           {64, 0, 0, 0},     // colour 3Fh
           {65, 0, 0, 0},     // fill colours
           {66, 63, 0, 0},
           {67, 0, 63, 0},
           {68, 0, 0, 63},
           {69, 12, 38, 63},  // frame-rate text
           {70, 0, 0, 38},    // and its shadow
       }) {
    EXPECT_EQ(DacComponent(e.entry, 0), e.red) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 1), e.green) << "entry " << e.entry;
    EXPECT_EQ(DacComponent(e.entry, 2), e.blue) << "entry " << e.entry;
  }
}

TEST_F(ConsoleScreenTest, WaitRetracesWaitsForTheStartAndEndOfEachRetrace) {
  test::ScriptedHost host;
  host.clock = 0;
  host.retraceFromScript = true;
  SetHost(&host);
  // Already in a retrace: it counts as the first one.
  host.retraceScript = {true, true, false, false, false, true, true, false, true};
  // The first retrace takes the reads true, true, false and the second false, false, true, true,
  // false: 3 + 5 = 8, with the ninth entry left over.
  WaitRetraces(2);
  EXPECT_EQ(host.retraceReads, 8u);

  for (int16_t count : {int16_t{0}, int16_t{-5}}) {
    host.retraceReads = 0;
    WaitRetraces(count);
    EXPECT_EQ(host.retraceReads, 0u) << count;
  }
  SetHost(nullptr);
}

TEST_F(ConsoleScreenTest, WaitRetracesReturnsAfterTheLargestCount) {
  test::ScriptedHost host;
  host.clock = 0;
  host.retraceFromScript = true;
  SetHost(&host);
  // Each retrace takes one true and one false, 65534 reads in all. The count is the top of
  // int16_t, so a counter of that type cannot step past it to end a loop.
  for (int i = 0; i < 32767; ++i) {
    host.retraceScript.push_back(true);
    host.retraceScript.push_back(false);
  }
  EXPECT_NO_THROW(WaitRetraces(32767));
  EXPECT_EQ(host.retraceReads, host.retraceScript.size());
  SetHost(nullptr);
}

}  // namespace
}  // namespace quazmir::test
