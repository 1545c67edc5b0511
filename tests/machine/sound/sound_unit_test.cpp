// The sound unit driven directly: the mixer against its formula, the
// frames handed to a sink, and what happens while nobody listens.
#include "machine/sound/sound_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/sound/sound_output.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

constexpr FramePosition kFrameStart{0, 29599};

class SoundUnitTest : public test::QuazmirTest {
 protected:
  void TearDown() override {
    SetSoundSink(nullptr);
    QuazmirTest::TearDown();
  }

  // Pulse 1 at period 253, duty 2, constant volume 15, length counting
  // from index 4 (40 half frames).
  static void StartPulseNote() {
    WriteSoundRegister(0x4015, 0x01, kFrameStart);
    WriteSoundRegister(0x4000, 0x9F, kFrameStart);
    WriteSoundRegister(0x4001, 0x08, kFrameStart);
    WriteSoundRegister(0x4002, 253, kFrameStart);
    WriteSoundRegister(0x4003, 0x20, kFrameStart);
  }
};

struct FrameCollector : SoundSink {
  void PlaySoundFrame(std::span<const int16_t> samples) override {
    frames.emplace_back(samples.begin(), samples.end());
  }
  std::vector<std::vector<int16_t>> frames;
};

TEST_F(SoundUnitTest, MixerFollowsTheNonLinearFormulas) {
  struct Levels {
    int pulse1, pulse2, triangle, noise, dmc;
  };
  const Levels table[] = {
      {0, 0, 0, 0, 0},   {15, 0, 0, 0, 0},      {0, 15, 0, 0, 0},
      {15, 15, 0, 0, 0}, {0, 0, 15, 0, 0},      {0, 0, 0, 15, 0},
      {0, 0, 0, 0, 127}, {15, 15, 15, 15, 127}, {3, 7, 9, 2, 64},
  };
  for (const Levels& l : table) {
    const double pulse =
        l.pulse1 + l.pulse2 == 0 ? 0 : 95.88 / (8128.0 / (l.pulse1 + l.pulse2) + 100);
    const double sum = l.triangle / 8227.0 + l.noise / 12241.0 + l.dmc / 22638.0;
    const double tnd = sum == 0 ? 0 : 159.79 / (1 / sum + 100);
    EXPECT_DOUBLE_EQ(MixSound(l.pulse1, l.pulse2, l.triangle, l.noise, l.dmc), pulse + tnd)
        << l.pulse1 << " " << l.pulse2 << " " << l.triangle << " " << l.noise << " " << l.dmc;
  }
  EXPECT_NEAR(MixSound(15, 15, 15, 15, 127), 1.0, 0.02);  // the loudest is about 1
}

TEST_F(SoundUnitTest, EveryFrameHandsExactly800SamplesToTheSink) {
  FrameCollector sink;
  SetSoundSink(&sink);
  StartPulseNote();
  for (int frame = 0; frame < 3; ++frame) EndSoundFrame();
  ASSERT_EQ(sink.frames.size(), 3u);
  for (const auto& frame : sink.frames) {
    ASSERT_EQ(frame.size(), static_cast<size_t>(kSoundFrameSamples));
    int changes = 0;
    for (size_t i = 1; i < frame.size(); ++i) changes += (frame[i] > 0) != (frame[i - 1] > 0);
    EXPECT_NEAR(changes, 2 * 440.4 / 60, 2) << "a 440 Hz tone changes sign about 15 times";
  }
}

// Through a silence a filter's state would sit on a subnormal number for
// ever; after each sample anything below 1e-30 is a plain +0.0.
TEST_F(SoundUnitTest, FilterStatesFarBelowHearingBecomeZero) {
  FrameCollector sink;
  SetSoundSink(&sink);
  EndSoundFrame();  // listening, the filters settled on the silent mix
  sound.filters.highPassFastOut = -std::numeric_limits<double>::denorm_min();
  sound.filters.lowPassOut = -1e-31;
  EndSoundFrame();
  const OutputFilters& f = sound.filters;
  for (const double state :
       {f.highPassSlowOut, f.highPassFastIn, f.highPassFastOut, f.lowPassOut}) {
    EXPECT_EQ(state, 0.0);
    EXPECT_FALSE(std::signbit(state));
  }
  EXPECT_TRUE(std::all_of(sink.frames[1].begin(), sink.frames[1].end(),
                          [](int16_t sample) { return sample == 0; }));
}

TEST_F(SoundUnitTest, AWriteTakesEffectWhereTheProcessorStandsInItsFrame) {
  FrameCollector sink;
  SetSoundSink(&sink);
  const struct {
    int32_t cycles;
    int firstSample;  // 800 samples spread over the frame's processor cycles
  } cases[] = {{7400, 200}, {14800, 400}, {22199, 600}};
  for (const auto& c : cases) {
    ResetSoundUnit();
    sink.frames.clear();
    const FramePosition at{c.cycles, 29599};
    WriteSoundRegister(0x4015, 0x01, at);
    WriteSoundRegister(0x4000, 0xDF, at);  // duty 3: the first step is loud
    WriteSoundRegister(0x4001, 0x08, at);
    WriteSoundRegister(0x4002, 253, at);
    WriteSoundRegister(0x4003, 0x08, at);
    EndSoundFrame();
    ASSERT_EQ(sink.frames.size(), 1u);
    const auto& frame = sink.frames[0];
    const auto first = std::find_if(frame.begin(), frame.end(), [](int16_t s) { return s != 0; });
    EXPECT_NEAR(static_cast<double>(first - frame.begin()), c.firstSample, 1) << c.cycles;
  }
}

TEST_F(SoundUnitTest, NothingIsMixedWhileNobodyListensButTheNoteRunsOn) {
  StartPulseNote();
  // 40 half frames are 20 frames: after 10 the note is half over.
  for (int frame = 0; frame < 10; ++frame) EndSoundFrame();
  EXPECT_FALSE(sound.listening);
  for (int16_t sample : sound.samples) ASSERT_EQ(sample, 0);
  EXPECT_NEAR(sound.pulse[0].length, 20, 1);
  // A listener from here on hears the rest of the note, then silence.
  FrameCollector sink;
  SetSoundSink(&sink);
  for (int frame = 0; frame < 14; ++frame) EndSoundFrame();
  int loudest[2] = {0, 0};  // frames 0-8, frames 12-13
  for (int frame = 0; frame < 14; ++frame) {
    for (int16_t sample : sink.frames[frame]) {
      if (frame <= 8) loudest[0] = std::max<int>(loudest[0], std::abs(sample));
      if (frame >= 12) loudest[1] = std::max<int>(loudest[1], std::abs(sample));
    }
  }
  EXPECT_GT(loudest[0], 3000);
  EXPECT_LT(loudest[1], 50);
}

TEST_F(SoundUnitTest, SweepSubtractsOneMoreOnPulse1ThanOnPulse2) {
  WriteSoundRegister(0x4015, 0x03, kFrameStart);
  for (int32_t base : {0x4000, 0x4004}) {
    WriteSoundRegister(base + 0, 0xBF, kFrameStart);  // halted, so the length stays
    WriteSoundRegister(base + 1, 0x89, kFrameStart);  // enabled, divider 0, negate, shift 1
    WriteSoundRegister(base + 2, 0x00, kFrameStart);
    WriteSoundRegister(base + 3, 0x09, kFrameStart);  // period $100
  }
  WriteSoundRegister(0x4017, 0x80, kFrameStart);  // one half frame at once
  EXPECT_EQ(sound.pulse[0].period, 0x100 - 0x80 - 1) << "ones' complement";
  EXPECT_EQ(sound.pulse[1].period, 0x100 - 0x80) << "two's complement";
}

// Pulse 1's envelope (period 0: one step down a quarter frame) and length
// counter show when the sequencer clocks them. The first frame has 29,829
// of the unit's cycles and the second 29,830, so positions given in those
// lengths are the unit's cycles.
TEST_F(SoundUnitTest, FrameSequencerClocksAtItsStepsAndAtOnceOnA5StepWrite) {
  struct Case {
    const char* mode;
    int16_t value;  // written to $4017
    int16_t decayAtOnce, lengthAtOnce;
    std::vector<int32_t> quarters, halves;  // the cycles of the first four quarter frames
  };
  const Case cases[] = {
      {"4-step", 0x00, 0, 254, {7457, 14913, 22371, 29829}, {14913, 29829}},
      {"5-step", 0x80, 15, 253, {7457, 14913, 22371, 37281}, {14913, 37281}},
  };
  for (const Case& c : cases) {
    ResetSoundUnit();
    WriteSoundRegister(0x4015, 0x01, kFrameStart);
    WriteSoundRegister(0x4000, 0x00, kFrameStart);  // envelope period 0, length counting
    WriteSoundRegister(0x4003, 0x08, kFrameStart);  // length 254, envelope restart
    WriteSoundRegister(0x4017, c.value, kFrameStart);
    EXPECT_EQ(sound.pulse[0].envelope.decay, c.decayAtOnce) << c.mode;
    EXPECT_EQ(sound.pulse[0].length, c.lengthAtOnce) << c.mode;
    std::vector<int32_t> quarters, halves;
    int16_t decay = sound.pulse[0].envelope.decay;
    int16_t length = sound.pulse[0].length;
    for (int32_t frameLength : {29829, 29830}) {
      const int32_t before = frameLength == 29829 ? 0 : 29829;
      for (int32_t cycle = 1; cycle <= frameLength; ++cycle) {
        WriteSoundRegister(0x4011, 0, FramePosition{cycle, frameLength});
        if (sound.pulse[0].envelope.decay != decay) quarters.push_back(before + cycle);
        if (sound.pulse[0].length != length) halves.push_back(before + cycle);
        decay = sound.pulse[0].envelope.decay;
        length = sound.pulse[0].length;
      }
      EndSoundFrame();
    }
    quarters.resize(std::min<size_t>(quarters.size(), 4));
    halves.resize(std::min<size_t>(halves.size(), 2));
    EXPECT_EQ(quarters, c.quarters) << c.mode;
    EXPECT_EQ(halves, c.halves) << c.mode;
  }
}

// Control clear: the reload flag lasts one quarter frame, then the counter
// counts down. Control set: the flag stays and every quarter frame reloads.
TEST_F(SoundUnitTest, TriangleLinearCounterReloadFlagFollowsTheControlFlag) {
  struct Case {
    int16_t control;  // $4008 with a reload value of 5
    int16_t afterEachQuarter[4];
  };
  const Case cases[] = {{0x05, {5, 4, 3, 2}}, {0x85, {5, 5, 5, 5}}};
  for (const Case& c : cases) {
    ResetSoundUnit();
    WriteSoundRegister(0x4015, 0x04, kFrameStart);
    WriteSoundRegister(0x4008, c.control, kFrameStart);
    WriteSoundRegister(0x400B, 0x08, kFrameStart);  // sets the reload flag
    for (int quarter = 0; quarter < 4; ++quarter) {
      WriteSoundRegister(0x4017, 0x80, kFrameStart);  // a quarter (and half) frame at once
      EXPECT_EQ(sound.triangle.linear, c.afterEachQuarter[quarter])
          << "$4008 = " << c.control << ", quarter frame " << quarter;
    }
  }
}

TEST_F(SoundUnitTest, SampleBytesAreCountedStoreReadsOfTheProgramRom) {
  OpenStoreFiles();
  const std::vector<uint8_t> sample(17, 0xFF);
  WriteStore(StoreFile::ProgramRom, 0xC040, sample);
  WriteSoundRegister(0x4010, 0x0F, kFrameStart);  // rate 15, no loop
  WriteSoundRegister(0x4012, 0x01, kFrameStart);  // $C040
  WriteSoundRegister(0x4013, 0x01, kFrameStart);  // 17 bytes
  const int64_t readsBefore = fileCounters.reads;
  WriteSoundRegister(0x4015, 0x10, kFrameStart);
  EndSoundFrame();
  EXPECT_EQ(fileCounters.reads - readsBefore, 17);
  // 17 bytes of ones raise the level by 2 a bit until it stops at 127.
  EXPECT_EQ(sound.dmc.level, 126);
  CloseStoreFiles();
}

}  // namespace
}  // namespace quazmir
