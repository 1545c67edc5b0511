// Tests machine/cpu/execute.cpp on a whole test program, through the run loop.
// Runs the assembled test program tests/roms/cpu_program.s for a few frames
// and reads its results back from the work-RAM file.
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/picture/true_picture.h"
#include "support/program/run_loop_fixture.h"

namespace quazmir {
namespace {

using test::run::CpuTest;

// The console's frame with the picture off: 89,342 dots, three a cycle.
constexpr double kConsoleFrameCycles = kConsoleFrameDots / 3.0;

constexpr size_t kHeaderSize = 16;
constexpr size_t kProgramRomSize = 32768;

// Puts the program ROM of an assembled cartridge into the store.
void PlaceCartridge(const std::string& path) {
  const std::vector<uint8_t> image = test::ReadHostFile(path);
  ASSERT_FALSE(image.empty()) << path;
  ASSERT_GE(image.size(), kHeaderSize + kProgramRomSize);
  WriteStore(StoreFile::ProgramRom, 0x8000,
             std::span<const uint8_t>(image.data() + kHeaderSize, kProgramRomSize));
}

// Runs a cartridge of ours on the console's own machine until it marks
// itself done ($031F = $C3).
void RunConsoleCartridge(const char* name, int passes) {
  trueConsole = true;
  truePicture = true;
  PlaceCartridge(test::RomPath(name));
  ResetProcessor();
  for (int pass = 0; pass < passes && ReadStore(StoreFile::WorkRam, 0x031F) != 0xC3; ++pass)
    ProcessorPass();
  ASSERT_EQ(ReadStore(StoreFile::WorkRam, 0x031F), 0xC3) << name;
}

TEST_F(CpuTest, TestProgramLeavesItsResultsInWorkRam) {
  PlaceCartridge(test::RomPath("cpu_program"));
  ResetProcessor();
  for (int pass = 0; pass < 200000 && cpu.frameCount < 5; ++pass) ProcessorPass();
  ASSERT_EQ(cpu.frameCount, 5);
  CloseStoreFiles();

  const std::vector<uint8_t> ram = test::ReadHostFile(DrivePath("NES-RAM.tmp"));
  ASSERT_GE(ram.size(), 0x0500u + 6);
  const uint8_t* results = ram.data() + 0x0300;
  EXPECT_EQ(results[31], 0xC3) << "the program did not finish";
  EXPECT_EQ(results[0], 0x25);  // $12F0 + $0135
  EXPECT_EQ(results[1], 0x14);
  EXPECT_EQ(results[2], 0xFF);  // $1000 - $0001
  EXPECT_EQ(results[3], 0x0F);
  EXPECT_EQ(results[4], 143);          // 13 * 11
  EXPECT_EQ(results[5], 55);           // 1 + ... + 10
  EXPECT_EQ(results[6], 2);            // two nested calls
  EXPECT_EQ(results[7], 0xAA);         // the byte pushed around them
  EXPECT_EQ(results[8], results[10]);  // return address read off the stack
  EXPECT_EQ(results[9], results[11]);
  EXPECT_GE(results[9], 0x80);
  EXPECT_EQ(results[12], 0x00);  // skipped by the jump through the stack
  EXPECT_EQ(results[13], 0x01);
  EXPECT_EQ(results[14], 0x5E);  // (zero page,X) store
  EXPECT_EQ(results[15], 0x01);  // indirect jump
  EXPECT_EQ(results[16], 0x77);  // the routine run from work RAM
  EXPECT_EQ(results[17], 0x01);  // $50 + $50 overflows
  EXPECT_EQ(results[18], 0x01);  // $20 compared with $10
  EXPECT_EQ(results[19], 0x01);  // vertical blank seen through BIT $2002
  EXPECT_EQ(results[20], 3);     // three interrupts waited for
  EXPECT_GE(results[21], 3);     // the handler's own count, still going
  const uint8_t expectedTable[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ram[0x0400 + i], expectedTable[i]) << i;
  EXPECT_EQ(cpu.s, 0xFF);  // every push was pulled again
}

// Turns of a timing loop in one frame of 29,599 cycles (the console's
// 89,342 dots, 29,780 2/3 cycles, with the picture off), less the
// interrupt's entry (7), its INC (5) and its RTI: a turn costs INC 5,
// BNE taken, LDA zero page 3, CMP immediate 2 and BNE taken, and once in
// 256 turns the BNE falls through (2) to an INC (5). The designed machine
// counts a taken branch 2 cycles and RTI 7; the console 3 and 6. The
// program also keeps S and P as the reset left them (P with N from its
// TSX).
struct LoopTiming {
  bool console;
  double frameCycles;
  double turnCycles;
  int32_t handlerCycles;
  int32_t resetStack;
  int32_t resetStatus;
};

class LoopTimingTest : public CpuTest, public ::testing::WithParamInterface<LoopTiming> {};

TEST_P(LoopTimingTest, CountsTheMachinesCyclesBetweenTwoInterrupts) {
  const LoopTiming& machine = GetParam();
  trueConsole = machine.console;
  PlaceCartridge(test::RomPath("loop_timing"));
  ResetProcessor();
  for (int pass = 0; pass < 200000 && cpu.frameCount < 4; ++pass) ProcessorPass();
  ASSERT_EQ(cpu.frameCount, 4);
  const int32_t turns =
      ReadStore(StoreFile::WorkRam, 0x0300) + 256 * ReadStore(StoreFile::WorkRam, 0x0301);
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x031F), 0xC3);
  const double expected = (machine.frameCycles - machine.handlerCycles) / machine.turnCycles;
  EXPECT_NEAR(turns, expected, 2.0);
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0302), machine.resetStack);
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0303), machine.resetStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, LoopTimingTest,
    ::testing::Values(LoopTiming{false, kFrameLengthCycles, 5 + 2 + 3 + 2 + 2 + 5.0 / 256,
                                 7 + 5 + 7, 0xFF, 0xB0},
                      LoopTiming{true, kConsoleFrameCycles, 5 + 3 + 3 + 2 + 3 + 4.0 / 256,
                                 7 + 5 + 6, 0xFD, 0xB4}),
    [](const auto& testInfo) {
      return std::string(testInfo.param.console ? "TrueConsole" : "Designed");
    });

// The console's processor on tests/roms/console_timing.s: a turn of its
// loops costs INC 5, BNE taken 3, the instruction under test, LDA zero
// page 3, CMP immediate 2 and BNE taken 3, and once in 256 turns 4 more;
// the frame less the interrupt's entry 7, INC 5 and RTI 6. Then the dummy
// read: LDA $20F2,X with X = $10 reads the unfixed $2002 first, so the
// vertical-blank flag it returns is already clear. Last, a loop whose
// branch back crosses a page.
TEST_F(CpuTest, TheConsoleCartridgeTimesAPageCrossingAndSeesTheDummyRead) {
  trueConsole = true;
  PlaceCartridge(test::RomPath("console_timing"));
  ResetProcessor();
  for (int pass = 0; pass < 400000 && ReadStore(StoreFile::WorkRam, 0x031F) != 0xC3; ++pass)
    ProcessorPass();
  ASSERT_EQ(ReadStore(StoreFile::WorkRam, 0x031F), 0xC3);
  auto count = [](int32_t at) {
    return ReadStore(StoreFile::WorkRam, at) + 256 * ReadStore(StoreFile::WorkRam, at + 1);
  };
  const double frame = kConsoleFrameCycles - (7 + 5 + 6);
  EXPECT_NEAR(count(0x0300), frame / (21 + 4.0 / 256), 2.0);  // across a page
  EXPECT_NEAR(count(0x0302), frame / (20 + 4.0 / 256), 2.0);  // within it
  EXPECT_NEAR(count(0x0309), frame / (21 + 4.0 / 256), 2.0);  // STA abs,X 5 on the page
  EXPECT_NEAR(count(0x030B), frame / (22 + 4.0 / 256), 2.0);  // LDA (zp),Y 6 across
  EXPECT_NEAR(count(0x030D), frame / (23 + 4.0 / 256), 2.0);  // INC abs,X 7 on the page
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0304), 0x00);     // cleared by the unfixed read
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0305), 0x80);     // one read sees the flag
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0306), 0x80);
  // INC 5, BNE 3, LDA zero page 3, CMP 2 and a BNE taken to the page before 4
  EXPECT_NEAR(count(0x0307), frame / (17 + 4.0 / 256), 2.0);
}

// The console's frame counted by tests/roms/console_frame.s. Its first
// loop (20 cycles a turn, 4 more once in 256) writes $2000 from the reset
// (at line 0 dot 28) until the first interrupt, which the ignored writes
// put at the second frame's flag: 89,342 - 369 + 82,523 dots on. Then a
// five-cycle loop runs, whose count of turns T stands for 5 T + 4 T / 256
// + 7 T / 65,536 cycles, kept by the handler (73 cycles, 12 more at a
// frame it keeps) 60 frames apart: 89,342 dots a frame with the picture
// off, 89,341.5 with it on.
TEST_F(CpuTest, TheConsolesFramesAreTheirLengthAndTheOddOnesADotShorter) {
  RunConsoleCartridge("console_frame", 4000000);
  if (HasFatalFailure()) return;
  auto byte = [](int32_t at) { return static_cast<int32_t>(ReadStore(StoreFile::WorkRam, at)); };
  const double firstInterrupt = (kConsoleFrameDots - 369 + kVblankFlagDot) / 3.0;
  EXPECT_NEAR(byte(0x0300) + 256 * byte(0x0301), firstInterrupt / (20 + 4.0 / 256), 2.0);
  auto loopCycles = [&](int32_t at) {
    const int32_t turns = byte(at) + 256 * byte(at + 1) + 65536 * byte(at + 2);
    return 5 * turns + 4 * (turns / 256) + 7 * (turns / 65536);
  };
  auto frameDots = [&](int32_t from, int32_t to) {
    return 3.0 * ((loopCycles(to) - loopCycles(from) + 12) / 60.0 + 73);
  };
  EXPECT_NEAR(frameDots(0x0302, 0x0305), kConsoleFrameDots, 0.2);
  EXPECT_NEAR(frameDots(0x0308, 0x030B), kConsoleFrameDots - 0.5, 0.2);
}

// The console's sound unit counted by tests/roms/console_sound.s: $4015's
// bits; the frame interrupt 29,828 cycles after the sequence's restart,
// which comes 3 or 4 cycles after the $4017 write (3.5 counted), through
// the 13 cycles before the 14-cycle loop (4 more once in 256 turns), its
// flag cleared by the read; none in 5-step mode or inhibited; a 17-byte
// sample's last fetch 54 + 15 x 432 cycles after its start, the 17
// fetches' halts of 3 or 4 cycles taken from the loop; and the frame of
// the 16-cycle loop less the vertical-blank handler's 18, without a sample
// and with one whose fetch every 432 cycles halts the processor.
TEST_F(CpuTest, TheConsolesSoundUnitInterruptsAndHaltsAsTheConsoles) {
  RunConsoleCartridge("console_sound", 2000000);
  if (HasFatalFailure()) return;
  auto byte = [](int32_t at) { return static_cast<int32_t>(ReadStore(StoreFile::WorkRam, at)); };
  auto count = [&](int32_t at) { return byte(at) + 256 * byte(at + 1); };
  EXPECT_EQ(byte(0x0300), 0x0F);
  EXPECT_EQ(byte(0x0301), 0x00);
  const double shortTurn = 14 + 4.0 / 256;
  EXPECT_NEAR(count(0x0302), (29828 + 3.5 - 13) / shortTurn, 2.0);
  EXPECT_EQ(byte(0x0304), 0x40);
  EXPECT_EQ(byte(0x0305), 0x00);
  EXPECT_EQ(byte(0x0306), 0);
  EXPECT_EQ(byte(0x0307), 0);
  EXPECT_NEAR(count(0x0308), (54 + 15 * 432 - 13 - 17 * 3.5) / shortTurn, 2.5);
  EXPECT_EQ(byte(0x030A), 0x80);
  const double turn = 16 + 4.0 / 256;
  const double frame = kConsoleFrameCycles - 18;
  EXPECT_NEAR(count(0x030B), frame / turn, 2.0);
  EXPECT_NEAR(count(0x030D), (frame - frame / 432 * 3.5) / turn, 4.0);
}

// The picture processor's registers on tests/roms/console_picture.s: the
// buffered $2007 reads (the first one stale, the buffer empty at power-on),
// the palette read at once and the name table beneath it into the
// buffer, $2004's steps, an attribute byte's missing bits, the copy from
// the $2003 address, and the interrupt after the instruction that follows
// a $2000 write turning it on while the flag is set.
TEST_F(CpuTest, TheConsolesPictureRegistersReadAndStepAsTheConsoles) {
  RunConsoleCartridge("console_picture", 400000);
  if (HasFatalFailure()) return;
  const uint8_t expected[] = {0x00, 0x11, 0x22, 0x2A, 0x33, 0xAA, 0xAA, 0xE3, 0x00, 0x01, 1, 2};
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof expected); ++i)
    EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x0300 + i), expected[i]) << "result " << i;
}

}  // namespace
}  // namespace quazmir
