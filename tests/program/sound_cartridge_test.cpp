// Tests machine/sound/sound_unit.cpp on whole cartridges, through the program run headless.
// Our sound test cartridges (tests/roms/sound_*.s) run by the whole program
// under the headless runner, their sound recorded with `audio` and measured
// in the WAV file: pitches by zero crossings, levels by the swing of a
// note, and where sound starts and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

using Samples = std::vector<int16_t>;

constexpr int kFrame = kSoundFrameSamples;
constexpr double kRate = kSoundSampleRate;
constexpr int kOnsetLevel = 1000;  // a sample this far from 0 is a note's start

class SoundCartridgeTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallCompanionFiles();
  }

  // Runs the cartridge for about `frames` frames with its sound recorded
  // from the first frame on, and returns the WAV file's samples after
  // checking its header.
  Samples Record(const std::string& cartridge, int frames) {
    std::filesystem::copy_file(test::RomPath(cartridge), DrivePath("QUAZMIR/SOUND.NES"));
    const std::string wav = DrivePath("sound.wav").string();
    std::string messages;
    const int status = RunHeadlessScript(
        "type C:\\QUAZMIR\nkey ENTER\ntype SOUND.NES\nkey ENTER\n"
        "key F2\naudio " +
            wav + "\npolls " + std::to_string(frames) + "\nstop\n",
        RunMainSequence, &messages);
    EXPECT_EQ(status, 0) << messages;
    std::ifstream in(wav, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    const auto word = [&bytes](size_t at) {
      return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   bytes[at + 3] << 24);
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(word(4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(word(20) & 0xFFFF, 1u);  // PCM
    EXPECT_EQ(word(20) >> 16, 1u);     // mono
    EXPECT_EQ(word(24), 48000u);       // samples a second
    EXPECT_EQ(word(32) >> 16, 16u);    // bits a sample
    EXPECT_EQ(word(40), bytes.size() - 44);
    const size_t count = (bytes.size() - 44) / 2;
    EXPECT_EQ(count % kFrame, 0u) << "whole frames only";
    EXPECT_GE(count, static_cast<size_t>(frames - 2) * kFrame);
    Samples samples(count);
    for (size_t i = 0; i < count; ++i) {
      samples[i] = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
    }
    return samples;
  }
};

// The first sample of the first note.
size_t Onset(const Samples& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > kOnsetLevel) return i;
  }
  ADD_FAILURE() << "no sound at all";
  return 0;
}

// Samples [first, last) of the recording, checked to lie inside it.
Samples Span(const Samples& samples, size_t first, size_t last) {
  EXPECT_LE(last, samples.size());
  last = std::min(last, samples.size());
  return Samples(samples.begin() + static_cast<std::ptrdiff_t>(std::min(first, last)),
                 samples.begin() + static_cast<std::ptrdiff_t>(last));
}

// The frequency from the rising zero crossings (zeros keep the sign before
// them), each placed between its two samples.
double Pitch(const Samples& part) {
  std::vector<double> crossings;
  int last = 0;
  size_t lastAt = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == 0) continue;
    const int sign = part[i] > 0 ? 1 : -1;
    if (last < 0 && sign > 0) {
      const double before = part[lastAt];
      crossings.push_back(static_cast<double>(lastAt) +
                          static_cast<double>(i - lastAt) * (-before / (part[i] - before)));
    }
    last = sign;
    lastAt = i;
  }
  if (crossings.size() < 3) return 0;
  return static_cast<double>(crossings.size() - 1) * kRate / (crossings.back() - crossings.front());
}

int Swing(const Samples& part) {
  if (part.empty()) return 0;
  const auto [low, high] = std::minmax_element(part.begin(), part.end());
  return *high - *low;
}

double Correlation(const Samples& part, size_t lag) {
  double both = 0, first = 0, second = 0;
  for (size_t i = 0; i + lag < part.size(); ++i) {
    both += static_cast<double>(part[i]) * part[i + lag];
    first += static_cast<double>(part[i]) * part[i];
    second += static_cast<double>(part[i + lag]) * part[i + lag];
  }
  return both / std::sqrt(first * second);
}

// The last sample further from 0 than the level.
size_t LastSound(const Samples& samples, int level) {
  for (size_t i = samples.size(); i > 0; --i) {
    if (std::abs(samples[i - 1]) > level) return i - 1;
  }
  return 0;
}

double PulseHz(int period) { return kSoundClockHz / (16.0 * (period + 1)); }
double TriangleHz(int period) { return kSoundClockHz / (32.0 * (period + 1)); }

TEST_F(SoundCartridgeTest, PulseDutiesAndTriangleSoundAtTheirPeriodsPitch) {
  struct Note {
    const char* what;
    double hz;
  };
  // One note every 25 frames, as tests/roms/sound_pitch.s plays them.
  const Note notes[] = {
      {"pulse 1 duty 0, period 253", PulseHz(253)},   {"pulse 1 duty 1, period 253", PulseHz(253)},
      {"pulse 1 duty 2, period 253", PulseHz(253)},   {"pulse 1 duty 3, period 253", PulseHz(253)},
      {"pulse 2 duty 2, period 100", PulseHz(100)},   {"pulse 2 duty 1, period 700", PulseHz(700)},
      {"pulse 1 duty 2, period 1500", PulseHz(1500)}, {"triangle, period 100", TriangleHz(100)},
      {"triangle, period 300", TriangleHz(300)},      {"triangle, period 60", TriangleHz(60)},
  };
  const Samples samples = Record("sound_pitch", 265);
  const size_t onset = Onset(samples);
  for (size_t k = 0; k < std::size(notes); ++k) {
    const size_t start = onset + (25 * k + 3) * kFrame;
    const double hz = Pitch(Span(samples, start, start + 15 * kFrame));
    EXPECT_NEAR(hz, notes[k].hz, notes[k].hz * 0.005) << notes[k].what;
  }
}

TEST_F(SoundCartridgeTest, OneChannelAloneSwingsAsTheMixerFormulaHasIt) {
  const int volumes[] = {15, 8, 4, 1};  // one every 25 frames (sound_levels.s)
  const Samples samples = Record("sound_levels", 115);
  const size_t onset = Onset(samples);
  std::vector<int> swings;
  for (size_t k = 0; k < std::size(volumes); ++k) {
    const size_t start = onset + (25 * k + 3) * kFrame;
    swings.push_back(Swing(Span(samples, start, start + 15 * kFrame)));
  }
  // The output stage is the same for every volume, so the swings keep the
  // mixer's proportions, which are not those of the volumes.
  for (size_t k = 1; k < std::size(volumes); ++k) {
    const double expected = MixSound(volumes[k], 0, 0, 0, 0) / MixSound(15, 0, 0, 0, 0);
    EXPECT_NEAR(static_cast<double>(swings[k]) / swings[0], expected, expected * 0.02)
        << "volume " << volumes[k];
  }
  // Full volume alone: the mixer steps by 0.1494 at each edge, written as
  // 32767 per 1.0; the high-pass filters let an edge overshoot by what the
  // level before it had decayed, so the swing lies between one and two steps.
  const double step = MixSound(15, 0, 0, 0, 0) * 32767;
  EXPECT_GT(swings[0], 1.0 * step);
  EXPECT_LT(swings[0], 2.0 * step);
}

TEST_F(SoundCartridgeTest, EnvelopeDecaysAndConstantVolumeHolds) {
  const Samples samples = Record("sound_envelope", 65);
  const size_t onset = Onset(samples);
  std::vector<int> decaying;
  for (int frame = 0; frame < 20; ++frame) {
    decaying.push_back(Swing(Span(samples, onset + frame * kFrame, onset + (frame + 1) * kFrame)));
  }
  for (int frame = 1; frame < 20; ++frame) {
    EXPECT_LE(decaying[frame], decaying[frame - 1] + 20) << "frame " << frame;
  }
  // The level drops by one a frame: about 7 at frame 8, gone by frame 17.
  const double halfWay = MixSound(7, 0, 0, 0, 0) / MixSound(15, 0, 0, 0, 0);
  EXPECT_NEAR(static_cast<double>(decaying[8]) / decaying[0], halfWay, 0.1);
  EXPECT_LT(decaying[17], decaying[0] / 50);
  // Constant volume 9 from 30 frames after the first note, for 20 frames.
  std::vector<int> constant;
  for (int frame = 33; frame < 48; ++frame) {
    constant.push_back(Swing(Span(samples, onset + frame * kFrame, onset + (frame + 1) * kFrame)));
  }
  const auto [low, high] = std::minmax_element(constant.begin(), constant.end());
  EXPECT_GT(*low, decaying[0] / 2);
  EXPECT_LT(*high - *low, *high / 50);
}

TEST_F(SoundCartridgeTest, LengthCounterEndsTheNoteInBothSequencerModes) {
  struct Case {
    const char* mode;
    int startFrame;  // after the first note's start
    double halfFrameCycles;
  };
  const Case cases[] = {{"4-step", 0, 29830 / 2.0}, {"5-step", 40, 37282 / 2.0}};
  const Samples samples = Record("sound_length", 95);
  const size_t onset = Onset(samples);
  for (const Case& c : cases) {
    const size_t start = onset + c.startFrame * kFrame;
    const Samples note = Span(samples, start, start + 30 * kFrame);
    const double seconds = static_cast<double>(LastSound(note, kOnsetLevel) + 1) / kRate;
    const double expected = 40 * c.halfFrameCycles / kSoundClockHz;  // length index 4
    EXPECT_NEAR(seconds, expected, c.halfFrameCycles / kSoundClockHz + 0.003) << c.mode;
  }
}

TEST_F(SoundCartridgeTest, SweepMovesThePitchTheWayItIsSet) {
  struct Case {
    const char* what;
    int startFrame;
    bool rises;
  };
  const Case cases[] = {{"pulse 1 subtracting", 0, true}, {"pulse 2 adding", 40, false}};
  const Samples samples = Record("sound_sweep", 140);
  const size_t onset = Onset(samples);
  for (const Case& c : cases) {
    const size_t start = onset + c.startFrame * kFrame;
    const double early = Pitch(Span(samples, start, start + 3 * kFrame));
    const double late = Pitch(Span(samples, start + 24 * kFrame, start + 28 * kFrame));
    EXPECT_NEAR(early, PulseHz(400), PulseHz(400) * 0.1) << c.what;
    // About 13 sweeps by then, each moving the period by a 32nd.
    if (c.rises) {
      EXPECT_GT(late, early * 1.3) << c.what;
    } else {
      EXPECT_LT(late, early / 1.3) << c.what;
    }
  }
}

TEST_F(SoundCartridgeTest, SweepMutesATargetAboveTheLargestPeriodAndPeriodsBelowEight) {
  const Samples samples = Record("sound_sweep", 140);
  const size_t onset = Onset(samples);
  // Frames 80-100 and 105-125 after the first note: nothing to hear.
  EXPECT_LT(Swing(Span(samples, onset + 81 * kFrame, onset + 100 * kFrame)), 100) << "period 1100";
  EXPECT_LT(Swing(Span(samples, onset + 106 * kFrame, onset + 125 * kFrame)), 100) << "period 7";
}

TEST_F(SoundCartridgeTest, NoiseHasNoPitchInModeZeroAndRepeatsEvery93ClocksInModeOne) {
  const Samples samples = Record("sound_noise", 65);
  const size_t onset = Onset(samples);
  const Samples long_ = Span(samples, onset + 2 * kFrame, onset + 22 * kFrame);
  const Samples short_ = Span(samples, onset + 32 * kFrame, onset + 52 * kFrame);
  // 93 clocks of 160 cycles are 399.1 samples; 31 would be 133.
  const size_t repeat = static_cast<size_t>(std::lround(93 * 160.0 * kRate / kSoundClockHz));
  EXPECT_GT(Correlation(short_, repeat), 0.9);
  EXPECT_LT(Correlation(short_, repeat / 3), 0.5);
  double most = 0;
  for (size_t lag = 20; lag <= 1000; ++lag) most = std::max(most, Correlation(long_, lag));
  EXPECT_LT(most, 0.3) << "mode 0 repeats";
}

TEST_F(SoundCartridgeTest, DeltaModulationSampleReachesTheOutput) {
  const Samples samples = Record("sound_dmc", 40);
  const size_t onset = Onset(samples);
  // 16 bits of 72 cycles make one climb and fall of the level.
  const double hz = kSoundClockHz / (16.0 * 72);
  EXPECT_NEAR(Pitch(Span(samples, onset + kFrame, onset + 10 * kFrame)), hz, hz * 0.005);
  // 1025 bytes of 8 bits of 72 cycles, then the level stands still. (The
  // onset is the jump to level 64, in the frame the sample starts.)
  const double seconds = static_cast<double>(LastSound(samples, 300) + 1 - onset) / kRate;
  EXPECT_NEAR(seconds, 1025 * 8 * 72.0 / kSoundClockHz, 0.003);
}

TEST_F(SoundCartridgeTest, ClearingEveryEnableBitSilencesEverything) {
  const Samples samples = Record("sound_silence", 45);
  const size_t onset = Onset(samples);
  EXPECT_GT(Swing(Span(samples, onset + 5 * kFrame, onset + 19 * kFrame)), 8000);
  // $4015 = 0 twenty frames after the start; a frame later all is quiet.
  EXPECT_LT(Swing(Span(samples, onset + 22 * kFrame, onset + 32 * kFrame)), 100);
}

}  // namespace
}  // namespace quazmir
