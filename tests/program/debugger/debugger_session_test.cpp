// Tests program/debugger/debugger.cpp in whole sessions, through the run loop.
// The debugger driven by the processor's own run loop on a test cartridge,
// with keys given one at a time whenever the program reads the keyboard.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/store/memory_store.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/debugger/memory_watch.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "support/platform/golden.h"
#include "support/platform/scripted_host.h"
#include "support/program/debugger_screen.h"

namespace quazmir {
namespace {

// Thrown by the host when the program wants a key and the script is over.
std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DebuggerSessionTest : public test::DebuggerScreenTest {
 protected:
  void SetUp() override {
    DebuggerScreenTest::SetUp();
    // The debugger screen draws the program's picture from the current
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator(QUAZMIR_COMPANION_DIR)) {
      std::filesystem::copy_file(entry.path(), DrivePath(entry.path().filename().string()));
    }
    LoadTestCartridge();
    cartridgeName = "DEBUGGER.NES";
    SetHost(&host);
  }
  void TearDown() override {
    SetHost(nullptr);
    DebuggerScreenTest::TearDown();
  }

  // The store filled the way the loader fills it, from the assembled image.
  void LoadTestCartridge() {
    std::vector<uint8_t> image = ReadHostFile(test::RomPath("debugger_step"));
    ASSERT_EQ(image.size(), 16u + 32768u + 8192u);
    OpenStore();
    WriteStore(StoreFile::ProgramRom, 0x8000, std::span<const uint8_t>(image).subspan(16, 32768));
    WriteStore(StoreFile::PictureMemory, 0,
               std::span<const uint8_t>(image).subspan(16 + 32768, 8192));
    std::vector<uint8_t> zeros(8192, 0);
    WriteStore(StoreFile::PictureMemory, 0x2000, zeros);
    WriteStore(StoreFile::WorkRam, 0, std::span<const uint8_t>(zeros).first(2048));
    WriteStore(StoreFile::SpriteMemory, 0, std::span<const uint8_t>(zeros).first(256));
  }

  // Runs the machine from reset, the debugger on from the start, until the
  // script is over.
  void RunScript() {
    ResetProcessor();
    debuggerMode = DebuggerMode::BuildScreen;
    try {
      for (;;) ProcessorPass();
    } catch (const test::ScriptOver&) {
    }
  }

  test::ScriptedHost host;
};

TEST_F(DebuggerSessionTest, EveryKeyRunsOneInstruction) {
  const std::string step = " ";
  std::vector<int32_t> pcs;
  for (int i = 0; i < 6; ++i) {
    host.Then([&] { pcs.push_back(cpu.pc); });
    host.Key(step);
  }
  RunScript();
  // SEI, CLD, LDX #$FF, TXS, LDA #$00, STA $2000, then the screen waits.
  const std::vector<int32_t> expected = {0x8001, 0x8002, 0x8004, 0x8005, 0x8007, 0x800A};
  EXPECT_EQ(pcs, expected);
  EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
}

TEST_F(DebuggerSessionTest, TheFirstStepShowsTheWholeScreen) {
  host.Then([] { EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "debugger_first_step")); });
  RunScript();
}

TEST_F(DebuggerSessionTest, SteppingTogglingAndWatching) {
  // Step into the set-up, press two buttons of each pad, watch bytes of
  // each kind, and look at the screen.
  for (int i = 0; i < 12; ++i) host.Key(" ");
  host.Key(ExtendedKey(kScanUp));
  host.Key("m");
  host.Key("S");
  host.Key("1");
  host.Key(ExtendedKey(kScanF1 + 3));  // F4: the counter at $0010
  host.Type("c0010\r");
  host.Key(ExtendedKey(kScanF1 + 4));  // F5: the palette's first entry
  host.Type("p3f00\r");
  host.Key(ExtendedKey(kScanF1 + 5));  // F6: sprite byte 0
  host.Type("s\r");
  host.Key(ExtendedKey(kScanF1 + 6));  // F7: the reset vector
  host.Type("CfFfC\r");
  host.Key(ExtendedKey(kScanF1 + 7));  // F8: an entry of 1G
  host.Type("c1G\r");
  host.Then([] {
    EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "debugger_toggles_and_watch"));
  });
  RunScript();
  EXPECT_EQ(controllers.buttons1, 16 | 1);
  EXPECT_EQ(controllers.buttons2, 32 | 4);
  EXPECT_EQ(watchSlots[4].address, 1);
}

TEST_F(DebuggerSessionTest, F2RunsToTheFrameEndAndSteppingGoesOn) {
  // Far enough for the interrupt to be on, then run whole frames.
  for (int i = 0; i < 160; ++i) host.Key(" ");
  host.Then([&] { EXPECT_EQ(cpu.frameCount, 0); });
  host.Key(ExtendedKey(kScanF1 + 1));
  host.Then([&] {
    EXPECT_EQ(cpu.frameCount, 1);
    EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
    EXPECT_LT(machineClock.cycles, 40);  // the first instruction of the new frame
  });
  host.Key(ExtendedKey(kScanF1 + 1));
  host.Key(" ");
  host.Then(
      [] { EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "debugger_after_two_frames")); });
  RunScript();
  EXPECT_EQ(cpu.frameCount, 2);
}

TEST_F(DebuggerSessionTest, F1LeavesAndComesBackWithTheScreenRebuilt) {
  for (int i = 0; i < 3; ++i) host.Key(" ");
  host.Key("V");
  host.Key(ExtendedKey(kScanF1));
  host.Then([] {
    // Back on the console screen, where the frame step reads the keys.
    EXPECT_EQ(debuggerMode, DebuggerMode::ConsolePicture);
    EXPECT_NE(CurrentVideoMode(), VideoMode::Vga640x480);
  });
  host.Key(ExtendedKey(kScanF1));
  host.Then([] {
    EXPECT_EQ(CurrentVideoMode(), VideoMode::Vga640x480);
    EXPECT_EQ(debuggerMode, DebuggerMode::Stepping);
    // The frame step cleared both pads before it read the F1.
    EXPECT_EQ(controllers.buttons1, 0);
    EXPECT_TRUE(test::MatchesGolden(CaptureShownPicture(), "debugger_back_from_console"));
  });
  RunScript();
}

TEST_F(DebuggerSessionTest, EscEndsTheProgramAndDeletesTheStore) {
  for (int i = 0; i < 3; ++i) host.Key(" ");
  host.Key(std::string(1, kKeyEscape));
  host.Key(" ");  // the shutdown waits for a key
  ResetProcessor();
  debuggerMode = DebuggerMode::BuildScreen;
  EXPECT_THROW(
      {
        for (;;) ProcessorPass();
      },
      ProgramEnd);
  EXPECT_FALSE(std::filesystem::exists(DrivePath("NES-RAM.tmp")));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("NES-RAM.TMP")));
  EXPECT_EQ(cpu.pc, 0x8005);  // SEI, CLD, LDX, TXS and nothing after the Esc
}

}  // namespace
}  // namespace quazmir
