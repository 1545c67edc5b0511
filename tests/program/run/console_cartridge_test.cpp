// Tests the console's processor (src/machine/cpu/console_execute.cpp and
// src/program/run/console_run.cpp) on whole test cartridges of ours,
// tests/roms/console_*.s, through the run loop. Each cartridge keeps a
// record of its checks in work RAM: $10 the number of checks, $11- one
// byte a check (1 passed), $40 is 1 at its end. Each runs on the designed
// processor too, where the checks of what the console does otherwise fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/true_picture.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "program/debugger/hex_text.h"
#include "program/run/run_loop.h"
#include "support/machine/board_image.h"
#include "support/machine/video_fixture.h"
#include "support/program/program_fixture.h"

namespace quazmir::test {
namespace {

constexpr int32_t kChecks = 0x10;
constexpr int32_t kResults = 0x11;
constexpr int32_t kDone = 0x40;
constexpr int32_t kButtonA = 0x01;

class ConsoleCartridgeTest : public VideoTest {
 protected:
  // The cartridge from its reset, on the console's processor or the
  // designed one.
  void Start(const std::string& rom, bool console) {
    CloseStoreFiles();
    ResetTestState();
    SetDriveCRoot(driveC_.string());
    OpenStoreFiles();
    PlaceBoardImage(ReadHostFile(RomPath(rom)));
    truePicture = console;
    trueConsole = console;
    EnterConsoleScreen();
    ResetProcessor();
  }

  // Runs until the cartridge says it is done, at most `frames` frames,
  // both joypads holding `buttons` through every frame's end.
  static void RunToEnd(int frames, int16_t buttons = 0) {
    for (int64_t pass = 0; pass < int64_t{frames} * 40000 && Ram(kDone) == 0; ++pass) {
      controllers.buttons1 = buttons;
      controllers.buttons2 = buttons;
      ProcessorPass();
    }
  }

  static int Ram(int32_t address) { return ReadStore(StoreFile::WorkRam, address); }

  // The checks that failed, by number.
  static std::set<int> FailedChecks(int32_t results = kResults) {
    std::set<int> failed;
    for (int check = 0; check < Ram(kChecks); ++check)
      if (Ram(results + check) != 1) failed.insert(check);
    return failed;
  }

  // Runs the cartridge to its end, both joypads holding A, and compares
  // the checks that failed with those expected.
  void ExpectFailedChecks(const std::string& rom, bool console, int frames, int checks,
                          const std::set<int>& failed) {
    SCOPED_TRACE(console ? "console" : "designed");
    Start(rom, console);
    RunToEnd(frames, kButtonA);
    ASSERT_EQ(Ram(kDone), 1);
    EXPECT_EQ(Ram(kChecks), checks);
    EXPECT_EQ(FailedChecks(), failed);
  }
};

// Every dummy access that reaches a register: the unfixed address's read
// of $2007 (the address steps), of $4016 and $4017 (a joypad shifts) and
// of $4015 (the frame interrupt's flag goes down), BRK's padding read of
// $2002 (the vertical-blank flag clears), and a read-modify-write on a
// board register, whose result the board takes last. The designed
// processor makes none of the unfixed reads (its BRK reads its padding
// byte too), and its $4015 has no flag to show.
TEST_F(ConsoleCartridgeTest, DummyAccessesReachTheirRegisters) {
  ExpectFailedChecks("console_dummy", true, 20, 9, {});
  ExpectFailedChecks("console_dummy", false, 20, 9, {1, 2, 3, 6});
}

// The latencies of CLI, SEI, PLP and RTI with the request line held (the
// designed processor has the same), of the vertical-blank interrupt turned
// on in vertical blank, and the vertical-blank interrupt taking a BRK's
// vector over, which some of the 32 frames of BRKs show whatever the
// frame's length.
TEST_F(ConsoleCartridgeTest, InterruptsComeAfterTheInstructionsTheConsoleTakesThemAfter) {
  constexpr int32_t kTakeOvers = 0x46;
  constexpr int32_t kOtherInterrupts = 0x47;
  for (const bool console : {true, false}) {
    ExpectFailedChecks("console_interrupts", console, 40, 10,
                       console ? std::set<int>{} : std::set<int>{8, 9});
    EXPECT_EQ(Ram(kTakeOvers) + Ram(kOtherInterrupts), 32);
  }
}

// Every opcode outside the documented set but the halting ones, each
// compared in A, X, Y, P, S and memory with what its description gives
// (and an unstable store whose index carries into the high byte);
// then each halting opcode stops the processor at its address while the
// frames go on, until a reset. The designed processor does not get
// through the table.
TEST_F(ConsoleCartridgeTest, UndocumentedOpcodesLeaveWhatTheirDescriptionsSay) {
  constexpr int32_t kTableResults = 0x0200;
  constexpr int32_t kLog = 0x0300;
  constexpr int kTableChecks = 93;
  constexpr int kHaltingOpcodes = 12;
  Start("console_opcodes", true);
  RunToEnd(10);
  ASSERT_EQ(Ram(kDone), 1);
  ASSERT_EQ(Ram(kChecks), kTableChecks + 2);
  for (int check : FailedChecks(kTableResults)) {
    if (check >= kTableChecks) {
      ADD_FAILURE() << "SHY across a page, check " << check;
      continue;
    }
    const int32_t at = kLog + 8 * check;
    ADD_FAILURE() << "opcode $" << std::hex << Ram(at + 6) << " left A " << Ram(at) << " X "
                  << Ram(at + 1) << " Y " << Ram(at + 2) << " P " << Ram(at + 3) << " S "
                  << Ram(at + 4) << " memory " << Ram(at + 5);
  }
  std::set<int> halts;
  for (int opcode = 0; opcode < kHaltingOpcodes; ++opcode) {
    SCOPED_TRACE(opcode);
    testing::internal::CaptureStderr();
    for (int pass = 0; pass < 1000 && !consoleCpu.halted; ++pass) ProcessorPass();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(consoleCpu.halted);
    EXPECT_EQ(consoleCpu.haltAddress, Ram(0x44) + 256 * Ram(0x45));
    EXPECT_NE(said.find("the processor halted at $" + HexWord(consoleCpu.haltAddress)),
              std::string::npos)
        << said;
    halts.insert(consoleCpu.haltAddress);
    const int32_t frame = cpu.frameCount;
    for (int pass = 0; pass < 40000 && cpu.frameCount < frame + 1; ++pass) ProcessorPass();
    EXPECT_EQ(cpu.frameCount, frame + 1);
    EXPECT_TRUE(consoleCpu.halted);
    ResetProcessor();
  }
  EXPECT_EQ(halts.size(), static_cast<size_t>(kHaltingOpcodes));
  for (int pass = 0; pass < 1000 && Ram(0x42) == 0; ++pass) ProcessorPass();
  EXPECT_EQ(Ram(0x42), 1);  // every stub was reached
  EXPECT_EQ(Ram(0x43), 0);  // and none ran past its halting opcode

  Start("console_opcodes", false);
  RunToEnd(3);
  EXPECT_TRUE(Ram(kDone) == 0 || !FailedChecks(kTableResults).empty());
}

class ConsoleHaltTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InstallCompanion("QUAZMIR");
    WriteDataFile("C:\\QUAZMIR");
  }
};

// The same cartridge through the program run headless with the option:
// each halting opcode says where it stopped, and the script's `reset`
// starts the processor again, twelve times, to the cartridge's end.
TEST_F(ConsoleHaltTest, AHeadlessResetBringsTheHaltedProcessorBack) {
  constexpr int kHaltingOpcodes = 12;
  std::filesystem::copy_file(RomPath("console_opcodes"), DrivePath("QUAZMIR/OPCODES.NES"));
  trueConsole = true;
  truePicture = true;
  std::string script = "type OPCODES.NES\nkey ENTER\nkey F2\npolls 5\n";
  for (int reset = 0; reset < kHaltingOpcodes; ++reset) script += "reset\npolls 2\n";
  script += "stop\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(script), 0) << messages_;
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "the processor halted at $";
  std::set<std::string> addresses;
  int halts = 0;
  for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) {
    ++halts;
    addresses.insert(said.substr(at + line.size(), 4));
  }
  EXPECT_EQ(halts, kHaltingOpcodes) << said;
  EXPECT_EQ(addresses.size(), static_cast<size_t>(kHaltingOpcodes));
  const Bytes ram = ReadFile("QUAZMIR/NES-RAM.tmp");
  ASSERT_GT(ram.size(), 0x43u);
  EXPECT_EQ(ram[0x42], 1);
  EXPECT_EQ(ram[0x43], 0);
}

}  // namespace
}  // namespace quazmir::test
