// The demo's sound under the headless runner: its tune plays, stands still
// while Start has paused the scroll, and A gives a blip even then.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/sound/sound_unit.h"
#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class DemoSoundTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallCompanionFiles();
  }

  int Run(const std::string& afterStart) {
    std::string messages;
    const int status = RunHeadlessScript(
        "type C:\\QUAZMIR\nkey ENTER\ntype DEMO.NES\nkey ENTER\nkey F2\n" + afterStart + "stop\n",
        RunMainSequence, &messages);
    EXPECT_EQ(status, 0) << messages;
    return status;
  }

  // The loudest sample of each recorded frame.
  std::vector<int> FramePeaks(const std::string& wav) {
    std::ifstream in(DrivePath(wav), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::vector<int> peaks;
    for (size_t at = 44; at + 2 * kSoundFrameSamples <= bytes.size();
         at += 2 * kSoundFrameSamples) {
      int peak = 0;
      for (int i = 0; i < kSoundFrameSamples; ++i) {
        const int16_t sample = static_cast<int16_t>(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
      }
      peaks.push_back(peak);
    }
    return peaks;
  }
};

TEST_F(DemoSoundTest, TunePlaysFromTheStart) {
  Run("audio " + DrivePath("demo.wav").string() + "\npolls 100\n");
  const std::vector<int> peaks = FramePeaks("demo.wav");
  ASSERT_GE(peaks.size(), 95u);
  const auto loud = std::count_if(peaks.begin() + 5, peaks.end(), [](int p) { return p > 2000; });
  EXPECT_GT(loud, static_cast<long>(peaks.size()) * 3 / 4) << "the tune leaves long silences";
}

TEST_F(DemoSoundTest, StartHoldsTheTuneAndAStillBlips) {
  Run("polls 30\nkey B\npolls 40\nkey m\npolls 1\n");
  // The tune's step stands still: the melody's envelope and the bass's
  // linear counter have run out.
  EXPECT_EQ(sound.pulse[0].envelope.decay, 0);
  EXPECT_EQ(sound.triangle.linear, 0);
  // The blip's note went to pulse 2 (nothing else plays on it).
  EXPECT_EQ(sound.pulse[1].period, 0x60) << "no blip";
}

}  // namespace
}  // namespace quazmir
