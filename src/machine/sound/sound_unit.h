// The console's sound unit: two pulse channels, the triangle, noise and
// delta modulation, the frame sequencer that clocks their envelopes,
// sweeps and counters, and the mixer with the output stage's filters.
//
// The unit is never stepped per instruction. It is caught up lazily, at
// each write to one of its registers and at each frame end, and counts its
// own cycles: 1,789,773 / 60 of them per emulated frame, spread evenly over
// the processor's cycles of that frame, so its pitches are those of the
// console whatever the frame's processor length. Each frame yields exactly
// kSoundFrameSamples samples, handed to the platform's sound sink; while no
// sink listens, every register and counter still advances (so a listener
// that comes later hears the right notes) but nothing is mixed.
#pragma once

#include <cstdint>
#include <string>

#include "machine/clock/clock_state.h"
#include "platform/sound/sound_output.h"

namespace quazmir {

constexpr int32_t kSoundClockHz = 1789773;  // the unit's cycles per second
constexpr int32_t kSoundFramesPerSecond = kFramesPerSecond;

struct Envelope {
  bool restart;  // set by the length write, acted on at the next quarter frame
  int16_t divider;
  int16_t decay;  // 15 down to 0
};

struct PulseChannel {
  int16_t duty;    // 0-3
  bool halt;       // length counter halted, envelope loops
  bool constant;   // constant volume
  int16_t volume;  // the constant volume or the envelope's period
  bool sweepEnabled;
  bool sweepNegate;
  bool sweepReload;
  int16_t sweepPeriod;
  int16_t sweepShift;
  int16_t sweepDivider;
  int32_t period;  // 11 bits: the duty step advances every 2 (period + 1) cycles
  int32_t timer;   // cycles until the next duty step
  int16_t dutyStep;
  int16_t length;
  Envelope envelope;
};

struct TriangleChannel {
  bool control;  // length counter halted, linear counter reloaded every quarter frame
  int16_t linearReload;
  int16_t linear;
  bool linearReloadFlag;
  int32_t period;  // the step advances every period + 1 cycles
  int32_t timer;
  int16_t step;  // 0-31
  int16_t length;
};

struct NoiseChannel {
  bool halt;
  bool constant;
  int16_t volume;
  bool shortMode;      // feedback from bit 6 instead of bit 1
  int32_t period = 4;  // cycles between shifts (period index 0 until written)
  int32_t timer;
  uint16_t shift = 1;  // 15-bit feedback register
  int16_t length;
  Envelope envelope;
};

struct DmcChannel {
  bool loop;
  int32_t rate = 428;  // cycles per output bit (rate index 0 until written)
  int32_t timer;
  int16_t level;                   // 0-127
  int32_t sampleAddress = 0xC000;  // as $4012 = 0 sets it
  int32_t sampleLength = 1;        // as $4013 = 0 sets it
  int32_t address;                 // next byte to read
  int32_t bytesLeft;               // of the sample
  int16_t buffer;
  bool bufferFull;
  int16_t shiftRegister;
  int16_t bitsLeft;
  bool silence = true;  // the current output byte had no sample byte behind it
};

// The output stage: two high-pass filters and a low-pass, one value each.
struct OutputFilters {
  double highPassSlowIn;
  double highPassSlowOut;
  double highPassFastIn;
  double highPassFastOut;
  double lowPassOut;
};

struct SoundState {
  PulseChannel pulse[2];
  TriangleChannel triangle;
  NoiseChannel noise;
  DmcChannel dmc;
  int16_t enabled;  // $4015 bits: 0 pulse 1, 1 pulse 2, 2 triangle, 3 noise, 4 delta modulation
  bool fiveStep;    // frame sequencer mode ($4017 bit 7)
  int32_t sequencerCycle;  // cycles since the sequence (re)started
  int16_t sequencerStep;   // the next event of the sequence
  // The emulated frame: how many of the unit's cycles it has (29,829 or
  // 29,830, so that 60 frames have 1,789,773), the fraction carried over in
  // sixtieths, and how many of them have run.
  int32_t frameCycles;
  int32_t frameRemainder;
  int32_t position;
  // The frame's samples: the one being summed and the finished ones.
  bool listening;
  int32_t sampleIndex;
  double sampleSum;
  int16_t samples[kSoundFrameSamples];
  double mix;         // the mixer's output for the levels below
  int16_t levels[5];  // pulse 1, pulse 2, triangle, noise, delta modulation
  OutputFilters filters;
};
extern SoundState sound;

// What the unit keeps besides with the console option, where it runs on
// the processor's own cycles (a frame of the console's 29,780 or 29,781)
// and raises its interrupts on the interrupt request line.
struct ConsoleSoundState {
  bool frameInterrupt;     // $4015 bit 6
  bool sampleInterrupt;    // $4015 bit 7
  bool inhibit;            // $4017 bit 6: no frame interrupt
  bool sampleInterruptOn;  // $4010 bit 7
  // A $4017 write restarts the sequence a few cycles after it: the count
  // where it does and the mode it starts in; -1 when none is waiting.
  int32_t restartAt;
  bool restartFiveStep;
  // The output samples at 48,000 a second of the processor's cycles: where
  // the one being summed began and where it ends, from the frame's start
  // (the first of a frame began in the frame before).
  int32_t sampleStart;
  double sampleDue;
  int16_t fetchesOwed;  // sample fetches whose halt of the processor is to come
  int32_t nextEvent;    // NextSoundEventCycle, kept up to date
};
extern ConsoleSoundState consoleSound;

// With the console option: the $4015 read at the processor's count (the
// length counters' and the sample's bits, the two interrupt flags; the
// frame flag is cleared by it).
int16_t ReadSoundStatus(int32_t cycles);
// The count of the unit's next event the processor must see at its time:
// a sample fetch, which halts it, or the frame interrupt's rise;
// kNoSoundEvent when none is foreseen (and always without the option).
constexpr int32_t kNoSoundEvent = 0x7FFFFFFF;
int32_t NextSoundEventCycle();
// Runs the unit up to the processor's count (not past the frame's end).
void RunSoundTo(int32_t cycles);
// The sample fetches made since the last call, whose halts the processor
// owes.
int16_t TakeSampleFetches();

// A write to $4000-$4013, $4015 or $4017: the unit is first caught up to the
// processor's position, so the write takes effect at its own time.
void WriteSoundRegister(int32_t address, int16_t value, FramePosition at);
// Runs the unit to the end of the emulated frame, hands the frame's
// samples to the sink when one listens, and starts the next frame.
void EndSoundFrame();

// What is wrong with a sound unit's state read from outside, "" when
// nothing is: the frame's length one of the two a frame has (or 0 before
// the first), the position within it, and while listening the sample being
// summed the one the position is in.
std::string SoundStateProblem(const SoundState& state);

// The console's non-linear mixer, from the channels' levels (pulses and
// noise 0-15, triangle 0-15, delta modulation 0-127) to 0 .. about 1.
double MixSound(int pulse1, int pulse2, int triangle, int noise, int dmc);

// Every channel and counter back to its power-on state (ResetAllState).
void ResetSoundUnit();

}  // namespace quazmir
