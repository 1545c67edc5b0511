// The window host's input while the emulation works: the store's accesses
// pump the host, which only collects what the window's thread hands over;
// a screenshot or the window's close asked for then is carried out at the
// next keyboard read, the frame end's, never inside an access.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "support/platform/fixture.h"
#include "window/window_host.h"

namespace quazmir {
namespace {

// More than two pumps' worth of store accesses.
constexpr int kAccesses = 3 * 4096;

WindowInput Event(uint32_t type, SDL_Keycode key = SDLK_UNKNOWN) {
  WindowInput input;
  input.event.type = type;
  input.event.key.keysym.sym = key;
  return input;
}

class WindowInputTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    const char* home = std::getenv("HOME");
    if (home != nullptr) oldHome_ = home;
    setenv("HOME", (driveC_ / "home").c_str(), 1);
    ASSERT_TRUE(OpenScratchFile(kHandle, "STORE.TMP"));
    const std::vector<uint8_t> bytes(16, 0xEA);
    ASSERT_TRUE(PutBytes(kHandle, 1, bytes));
    SetHost(&host_);
  }
  void TearDown() override {
    SetHost(nullptr);
    if (oldHome_.empty()) {
      unsetenv("HOME");
    } else {
      setenv("HOME", oldHome_.c_str(), 1);
    }
    QuazmirTest::TearDown();
  }

  // Store accesses as a running cartridge makes them: every 4096th pumps
  // the host.
  void RunAccesses() {
    std::vector<uint8_t> byte(1);
    for (int k = 0; k < kAccesses; ++k) ASSERT_TRUE(GetBytesOrZero(kHandle, 1 + k % 16, byte));
  }

  std::filesystem::path Screenshot() const {
    return driveC_ / "home/.local/share/quazmir/screenshots/quazmir-0001.png";
  }

  static constexpr int16_t kHandle = 5;
  WindowHost host_;
  std::string oldHome_;
};

TEST_F(WindowInputTest, ScreenshotAskedDuringTheAccessesIsTakenAtTheNextKeyRead) {
  host_.Thread().Forward(Event(SDL_KEYDOWN, SDLK_F12));
  RunAccesses();
  EXPECT_FALSE(std::filesystem::exists(Screenshot())) << "taken inside an access";
  host_.PollKeyboard(false);
  EXPECT_TRUE(std::filesystem::exists(Screenshot()));
}

TEST_F(WindowInputTest, CloseAskedDuringTheAccessesEndsAtTheNextKeyRead) {
  host_.Thread().Forward(Event(SDL_QUIT));
  EXPECT_NO_THROW(RunAccesses());
  EXPECT_THROW(host_.PollKeyboard(false), ProgramEnd);
}

}  // namespace
}  // namespace quazmir
