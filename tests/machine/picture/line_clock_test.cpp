#include "machine/picture/line_clock.h"

#include <gtest/gtest.h>

#include <array>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class LineClockTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    OpenStoreFiles();
    const std::array<uint8_t, kCartridgeHeaderSize> header{'N', 'E', 'S', 0x1A, 2, 1, 0x40};
    SelectBoard(ParseCartridgeHeader(header));
  }
  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }
  static void Write(int32_t address, int value) {
    int32_t at = address;
    CpuWrite(at, static_cast<int16_t>(value));
  }
};

// A latch of 240 is reached at the 241st clock of the frame: line 239's,
// which comes at the start of vertical blank (cycle 27346; its dot 260
// lies just past it), the pre-render line's clock being the first. The clocks come
// only while the picture is on and some patterns are fetched from $1000.
TEST_F(LineClockTest, OneClockALineAtDot260WhileThePictureIsOn) {
  struct Case {
    int mask;
    int control;
    bool clocks;
  };
  const Case cases[] = {
      {0x18, 0x08, true},   // sprites at $1000
      {0x08, 0x10, true},   // background at $1000, the background alone on
      {0x10, 0x20, true},   // 8x16 sprites, the sprites alone on
      {0x00, 0x08, false},  // the picture off
      {0x18, 0x00, false},  // every pattern from $0000: A12 never rises
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " control " << c.control);
    ResetInterruptLine();
    Write(0xC000, 240);
    Write(0xC001, 0);
    Write(0xE001, 0);
    ppu.mask = c.mask;
    ppu.control = c.control;
    BeginLineClockFrame();
    EXPECT_EQ(lineClock.nextCycle, LineStartCycle(-1) + 87);
    EXPECT_EQ(NextLineInterruptCycle(), c.clocks ? lineClock.nextCycle : kNoLineClock);
    RunLineClocks(LineStartCycle(238) + 87);
    EXPECT_FALSE(InterruptLineHeld());
    EXPECT_EQ(lineClock.nextCycle, 27346);
    RunLineClocks(27345);
    EXPECT_FALSE(InterruptLineHeld());
    RunLineClocks(27346);
    EXPECT_EQ(InterruptLineHeld(), c.clocks);
    EXPECT_EQ(lineClock.nextCycle, kNoLineClock);
  }
}

}  // namespace
}  // namespace quazmir
