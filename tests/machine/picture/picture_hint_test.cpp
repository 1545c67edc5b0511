// What the designed picture cannot show, noticed from the processor's
// writes through the address space: a row per kind of write.
#include "machine/picture/picture_hint.h"

#include <functional>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "support/machine/cpu_fixture.h"

namespace quazmir {
namespace {

using test::CpuTest;

void Write(int32_t address, int16_t value) { CpuWrite(address, value); }

// Two writes of $2006 and one of $2007.
void WritePalette(int32_t address, int16_t value) {
  // The high byte goes first, as $2006 expects: $3F10 is sent as $3F, then $10.
  Write(0x2006, static_cast<int16_t>(address >> 8));
  Write(0x2006, static_cast<int16_t>(address & 0xFF));
  Write(0x2007, value);
}

constexpr int32_t kMiddleOfThePicture = 12000;  // a cycle of line 100 or so

// A CNROM board, whose writes switch the character bank, at bank 0.
void SelectBankSwitchingBoard() {
  // The braces zero the header's other fields. Two character banks give the write of 1 to $8000 a
  // second bank to switch to.
  CartridgeHeader header{};
  header.mapper = 3;
  header.programRomSize = 2 * kProgramBankSize;
  header.characterRomSize = 2 * kCharacterBankSize;
  SelectBoard(header);
}

// Each row starts from a cleared hint, a fresh PPU state and cycle 0, makes its writes and says
// whether the hint must be noticed. The board is not put back between rows, so the bank switch
// rows select their own.
TEST_F(CpuTest, TheDesignedPictureNoticesWhatItCannotShow) {
  const struct {
    const char* what;
    std::function<void()> write;
    bool noticed;
  } cases[] = {
      {"8x16 sprites", [] { Write(0x2000, 0xA0); }, true},
      {"8x8 sprites", [] { Write(0x2000, 0x90); }, false},
      {"scroll in the visible lines",
       [] {
         machineClock.cycles = kMiddleOfThePicture;
         Write(0x2005, 8);
       },
       true},
      {"scroll in vertical blank",
       [] {
         // Vertical blank is set up in both the PPU's flag and the cycle count, since no frame
         // runs here to keep them in step.
         ppu.inVblank = -1;
         machineClock.cycles = kVblankStartCycles + 100;
         Write(0x2005, 8);
       },
       false},
      {"scroll on the pre-render line",
       [] {
         // Cycle 50 falls before the first visible line, so the new scroll can hold for the whole
         // picture.
         machineClock.cycles = 50;
         Write(0x2005, 8);
       },
       false},
      {"sprite backdrop unlike the background's",
       [] {
         WritePalette(0x3F00, 0x0F);
         WritePalette(0x3F10, 0x21);
       },
       true},
      {"sprite backdrop as the background's",
       [] {
         WritePalette(0x3F04, 0x16);
         WritePalette(0x3F14, 0x16);
       },
       false},
      {"another sprite colour",
       [] {
         // $3F11 is a colour within a sprite group, not a backdrop entry like $3F10, so it need
         // not match the background's.
         WritePalette(0x3F00, 0x0F);
         WritePalette(0x3F11, 0x21);
       },
       false},
      {"a bank switch in the visible lines",
       [] {
         SelectBankSwitchingBoard();
         machineClock.cycles = kMiddleOfThePicture;
         Write(0x8000, 1);
       },
       true},
      {"a bank switch in vertical blank",
       [] {
         SelectBankSwitchingBoard();
         ppu.inVblank = -1;
         machineClock.cycles = kVblankStartCycles + 100;
         Write(0x8000, 1);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPictureHint();
    ppu = PpuState{};
    machineClock.cycles = 0;
    c.write();
    EXPECT_EQ(pictureHint.noticed, c.noticed);
    EXPECT_EQ(TakePictureHint(), c.noticed);
    EXPECT_FALSE(TakePictureHint());  // once a run
  }
}

// The 8x16 bit and the scroll in mid-picture, both noticed in the table above, go unnoticed once
// the console's own picture is chosen.
TEST_F(CpuTest, TheConsolePictureNeedsNoHint) {
  truePicture = true;
  Write(0x2000, 0xA0);
  machineClock.cycles = kMiddleOfThePicture;
  Write(0x2005, 8);
  EXPECT_FALSE(pictureHint.noticed);
}

}  // namespace
}  // namespace quazmir
