// The sound unit, run in spans: between two events (a channel's timer
// running out, a frame-sequencer step, the end of an output sample) every
// level is constant, so the unit jumps from event to event and an output
// sample is the mean of the constant stretches it covers.
#include "machine/sound/sound_unit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"

namespace quazmir {

SoundState sound;
ConsoleSoundState consoleSound = {false, false, false, false, -1, false, 0, 0, 0, kNoSoundEvent};

namespace {

constexpr int16_t kLengthTable[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,  //
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

constexpr uint8_t kDutyTable[4][8] = {
    {0, 1, 0, 0, 0, 0, 0, 0},  // 12.5 %
    {0, 1, 1, 0, 0, 0, 0, 0},  // 25 %
    {0, 1, 1, 1, 1, 0, 0, 0},  // 50 %
    {1, 0, 0, 1, 1, 1, 1, 1},  // 75 %: 25 % the other way up
};

constexpr uint8_t kTriangleTable[32] = {
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0,  //
    0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
};

constexpr int32_t kNoisePeriods[16] = {4,   8,   16,  32,  64,  96,   128,  160,
                                       202, 254, 380, 508, 762, 1016, 2034, 4068};

constexpr int32_t kDmcRates[16] = {428, 380, 340, 320, 286, 254, 226, 214,
                                   190, 160, 142, 128, 106, 84,  72,  54};

// The frame sequencer's events, in the unit's cycles since the sequence
// started. The last event of each mode only wraps the sequence round.
struct SequencerEvent {
  int32_t cycle;
  bool quarter;
  bool half;
  bool wrap;
  bool interrupt = false;  // the console's frame interrupt, in 4-step mode
};
constexpr SequencerEvent kFourStep[] = {
    {7457, true, false, false}, {14913, true, true, false},  {22371, true, false, false},
    {29829, true, true, false}, {29830, false, false, true},
};
// With the console option the 4-step sequence raises the frame interrupt
// on its last three cycles.
constexpr SequencerEvent kConsoleFourStep[] = {
    {7457, true, false, false, false},  {14913, true, true, false, false},
    {22371, true, false, false, false}, {29828, false, false, false, true},
    {29829, true, true, false, true},   {29830, false, false, true, true},
};
constexpr SequencerEvent kFiveStep[] = {
    {7457, true, false, false}, {14913, true, true, false},  {22371, true, false, false},
    {37281, true, true, false}, {37282, false, false, true},
};

constexpr int32_t kTriangleSilentBelow = 2;  // shorter periods are ultrasonic
constexpr int32_t kPulseSilentBelow = 8;
constexpr int32_t kLargestPeriod = 0x7FF;
constexpr int32_t kSampleBase = 0xC000;
constexpr int32_t kTopLevel = 127;

constexpr double kSlowHighPassHz = 90.0;
constexpr double kFastHighPassHz = 440.0;
constexpr double kLowPassHz = 14000.0;
constexpr double kFullScale = 32767.0;  // the mixer's output 1.0 as a 16-bit sample

const SequencerEvent& NextSequencerEvent() {
  if (sound.fiveStep) return kFiveStep[sound.sequencerStep];
  return trueConsole ? kConsoleFourStep[sound.sequencerStep] : kFourStep[sound.sequencerStep];
}

constexpr int32_t kSampleInterruptBit = 0x80;  // $4010

// The console's two flags hold the interrupt request line while set.
void SetFrameInterrupt(bool on) {
  consoleSound.frameInterrupt = on;
  if (on) {
    HoldInterruptLine(kLineHeldByFrameCounter);
  } else {
    ReleaseInterruptLine(kLineHeldByFrameCounter);
  }
}

void SetSampleInterrupt(bool on) {
  consoleSound.sampleInterrupt = on;
  if (on) {
    HoldInterruptLine(kLineHeldBySample);
  } else {
    ReleaseInterruptLine(kLineHeldBySample);
  }
}

// ---------------------------------------------------------------------------
// Units clocked by the frame sequencer.

void ClockEnvelope(Envelope& envelope, int16_t period, bool loop) {
  if (envelope.restart) {
    envelope.restart = false;
    envelope.decay = 15;
    envelope.divider = period;
  } else if (envelope.divider == 0) {
    envelope.divider = period;
    if (envelope.decay > 0) {
      envelope.decay -= 1;
    } else if (loop) {
      envelope.decay = 15;
    }
  } else {
    envelope.divider -= 1;
  }
}

void ClockLength(int16_t& length, bool halt) {
  if (length > 0 && !halt) length -= 1;
}

// Pulse 1 subtracts in ones' complement (one more), pulse 2 in two's.
int32_t SweepTarget(const PulseChannel& pulse, int channel) {
  const int32_t change = pulse.period >> pulse.sweepShift;
  if (!pulse.sweepNegate) return pulse.period + change;
  return pulse.period - change - (channel == 0 ? 1 : 0);
}

bool PulseMuted(const PulseChannel& pulse, int channel) {
  return pulse.period < kPulseSilentBelow || SweepTarget(pulse, channel) > kLargestPeriod;
}

void ClockSweep(PulseChannel& pulse, int channel) {
  if (pulse.sweepDivider == 0 && pulse.sweepEnabled && pulse.sweepShift > 0 &&
      !PulseMuted(pulse, channel)) {
    pulse.period = std::max(0, SweepTarget(pulse, channel));
  }
  if (pulse.sweepDivider == 0 || pulse.sweepReload) {
    pulse.sweepDivider = pulse.sweepPeriod;
    pulse.sweepReload = false;
  } else {
    pulse.sweepDivider -= 1;
  }
}

void ClockLinearCounter() {
  TriangleChannel& triangle = sound.triangle;
  if (triangle.linearReloadFlag) {
    triangle.linear = triangle.linearReload;
  } else if (triangle.linear > 0) {
    triangle.linear -= 1;
  }
  if (!triangle.control) triangle.linearReloadFlag = false;
}

void ClockQuarterFrame() {
  for (PulseChannel& pulse : sound.pulse) ClockEnvelope(pulse.envelope, pulse.volume, pulse.halt);
  ClockEnvelope(sound.noise.envelope, sound.noise.volume, sound.noise.halt);
  ClockLinearCounter();
}

void ClockHalfFrame() {
  for (int channel = 0; channel < 2; ++channel) {
    ClockLength(sound.pulse[channel].length, sound.pulse[channel].halt);
    ClockSweep(sound.pulse[channel], channel);
  }
  ClockLength(sound.triangle.length, sound.triangle.control);
  ClockLength(sound.noise.length, sound.noise.halt);
}

void ClockSequencer() {
  const SequencerEvent& event = NextSequencerEvent();
  if (event.quarter) ClockQuarterFrame();
  if (event.half) ClockHalfFrame();
  if (event.interrupt && !consoleSound.inhibit) SetFrameInterrupt(true);
  sound.sequencerStep += 1;
  if (event.wrap) {
    sound.sequencerCycle = 0;
    sound.sequencerStep = 0;
  }
}

// The console's $4017 write takes effect a few cycles on: the sequence
// starts again, the 5-step mode clocking every unit at once.
void RestartSequence() {
  consoleSound.restartAt = -1;
  sound.fiveStep = consoleSound.restartFiveStep;
  sound.sequencerCycle = 0;
  sound.sequencerStep = 0;
  if (sound.fiveStep) {
    ClockQuarterFrame();
    ClockHalfFrame();
  }
}

// ---------------------------------------------------------------------------
// The channels' timers. A timer runs only while its channel can be heard:
// what a silent channel's timer would do leaves no trace in the sound, and
// a period of 0 would otherwise mean an event every other cycle.

bool PulseRunning(const PulseChannel& pulse, int channel) {
  return pulse.length > 0 && !PulseMuted(pulse, channel);
}

bool TriangleRunning() {
  const TriangleChannel& triangle = sound.triangle;
  return triangle.length > 0 && triangle.linear > 0 && triangle.period >= kTriangleSilentBelow;
}

bool NoiseRunning() { return sound.noise.length > 0; }

bool DmcRunning() {
  const DmcChannel& dmc = sound.dmc;
  return !dmc.silence || dmc.bufferFull || dmc.bytesLeft > 0 || dmc.bitsLeft > 0;
}

// The sample bytes come from the cartridge through the board like every
// other read; the address wraps from $FFFF to $8000.
void FillSampleBuffer() {
  DmcChannel& dmc = sound.dmc;
  if (dmc.bufferFull || dmc.bytesLeft == 0) return;
  dmc.buffer = ReadCartridge(dmc.address);
  dmc.bufferFull = true;
  dmc.address = dmc.address == 0xFFFF ? 0x8000 : dmc.address + 1;
  dmc.bytesLeft -= 1;
  if (dmc.bytesLeft == 0 && dmc.loop) {
    dmc.address = dmc.sampleAddress;
    dmc.bytesLeft = dmc.sampleLength;
  }
  // On the console each fetch halts the processor, and the end of a
  // sample that does not loop may interrupt it.
  if (trueConsole) {
    consoleSound.fetchesOwed += 1;
    if (dmc.bytesLeft == 0 && consoleSound.sampleInterruptOn) SetSampleInterrupt(true);
  }
}

void RestartSample() {
  DmcChannel& dmc = sound.dmc;
  dmc.address = dmc.sampleAddress;
  dmc.bytesLeft = dmc.sampleLength;
}

// One output bit: a 1 raises the level by 2 and a 0 lowers it, unless that
// would leave 0-127; after eight bits the next byte is taken from the buffer.
void ClockDmc() {
  DmcChannel& dmc = sound.dmc;
  if (!dmc.silence) {
    if ((dmc.shiftRegister & 1) != 0) {
      if (dmc.level <= kTopLevel - 2) dmc.level += 2;
    } else if (dmc.level >= 2) {
      dmc.level -= 2;
    }
    dmc.shiftRegister >>= 1;
  }
  if (dmc.bitsLeft > 0) dmc.bitsLeft -= 1;
  if (dmc.bitsLeft == 0) {
    dmc.bitsLeft = 8;
    dmc.silence = !dmc.bufferFull;
    if (dmc.bufferFull) {
      dmc.shiftRegister = dmc.buffer;
      dmc.bufferFull = false;
      FillSampleBuffer();
    } else {
      dmc.bitsLeft = 0;  // idle: the next byte starts as soon as there is one
    }
  }
}

void ClockNoise() {
  NoiseChannel& noise = sound.noise;
  const int tap = noise.shortMode ? 6 : 1;
  const uint16_t feedback = (noise.shift ^ (noise.shift >> tap)) & 1;
  noise.shift = static_cast<uint16_t>((noise.shift >> 1) | (feedback << 14));
}

// ---------------------------------------------------------------------------
// Mixing and the output stage.

int16_t PulseLevel(const PulseChannel& pulse, int channel) {
  if (!PulseRunning(pulse, channel) || kDutyTable[pulse.duty][pulse.dutyStep] == 0) return 0;
  return pulse.constant ? pulse.volume : pulse.envelope.decay;
}

int16_t NoiseLevel() {
  const NoiseChannel& noise = sound.noise;
  if (noise.length == 0 || (noise.shift & 1) != 0) return 0;
  return noise.constant ? noise.volume : noise.envelope.decay;
}

// The mix is worked out again only when a level has changed.
double CurrentMix() {
  const int16_t levels[5] = {PulseLevel(sound.pulse[0], 0), PulseLevel(sound.pulse[1], 1),
                             kTriangleTable[sound.triangle.step], NoiseLevel(), sound.dmc.level};
  if (!std::equal(levels, levels + 5, sound.levels)) {
    std::copy(levels, levels + 5, sound.levels);
    sound.mix = MixSound(levels[0], levels[1], levels[2], levels[3], levels[4]);
  }
  return sound.mix;
}

double FilterFactor(double cornerHz) {
  const double rc = 1.0 / (2.0 * std::numbers::pi * cornerHz);
  const double dt = 1.0 / kSoundSampleRate;
  return rc / (rc + dt);
}

// Below this a filter's state is taken as zero: 1e-30 of full scale.
constexpr double kFilterFloor = 1e-30;

// First-order high-pass filters at about 90 Hz and 440 Hz, then a
// first-order low-pass at about 14 kHz, as the console's output stage has.
double FilterSample(double input) {
  static const double slow = FilterFactor(kSlowHighPassHz);
  static const double fast = FilterFactor(kFastHighPassHz);
  static const double smooth = 1.0 - FilterFactor(kLowPassHz);
  OutputFilters& f = sound.filters;
  f.highPassSlowOut = slow * (f.highPassSlowOut + input - f.highPassSlowIn);
  f.highPassSlowIn = input;
  f.highPassFastOut = fast * (f.highPassFastOut + f.highPassSlowOut - f.highPassFastIn);
  f.highPassFastIn = f.highPassSlowOut;
  f.lowPassOut += smooth * (f.highPassFastOut - f.lowPassOut);
  // Through a silence the states decay towards zero without ever reaching
  // it, down into the subnormal numbers; far below anything audible they
  // are zero, a plain +0.0.
  for (double* state : {&f.highPassSlowIn, &f.highPassSlowOut, &f.highPassFastIn,
                        &f.highPassFastOut, &f.lowPassOut}) {
    if (std::fabs(*state) < kFilterFloor) *state = 0.0;
  }
  return f.lowPassOut;
}

int32_t SampleEndIn(int32_t frameCycles, int32_t index) {
  return static_cast<int32_t>(static_cast<int64_t>(index + 1) * frameCycles / kSoundFrameSamples);
}

// The console's samples come every 1,789,773 / 48,000 processor cycles,
// about 798.7 a frame.
constexpr double kConsoleSampleCycles = static_cast<double>(kSoundClockHz) / kSoundSampleRate;

int32_t SampleEnd(int32_t index) {
  if (trueConsole) return static_cast<int32_t>(std::lround(consoleSound.sampleDue));
  return SampleEndIn(sound.frameCycles, index);
}

int32_t SampleStart() {
  if (trueConsole) return consoleSound.sampleStart;
  return sound.sampleIndex == 0 ? 0 : SampleEnd(sound.sampleIndex - 1);
}

void FinishSample() {
  const int32_t start = SampleStart();
  const double mean = sound.sampleSum / (SampleEnd(sound.sampleIndex) - start);
  const double value = std::round(FilterSample(mean) * kFullScale);
  if (trueConsole) {
    consoleSound.sampleStart = SampleEnd(sound.sampleIndex);
    consoleSound.sampleDue += kConsoleSampleCycles;
  }
  // A frame has room for more than the console's 799 at most.
  if (sound.sampleIndex < kSoundFrameSamples) {
    sound.samples[sound.sampleIndex] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
    sound.sampleIndex += 1;
  }
  sound.sampleSum = 0;
}

// ---------------------------------------------------------------------------
// Running the unit.

// The console's frames are the processor's: the unit runs to the frame's
// end count, and the sample being summed goes on into the next frame.
constexpr int32_t kLongestConsoleFrame = (kConsoleFrameDots + 2) / kDotsPerCycle;

void StartFrame() {
  if (trueConsole) {
    sound.frameCycles = kLongestConsoleFrame;
    sound.position = 0;
    sound.sampleIndex = 0;
    return;
  }
  const int32_t total = kSoundClockHz + sound.frameRemainder;
  sound.frameCycles = total / kSoundFramesPerSecond;
  sound.frameRemainder = total % kSoundFramesPerSecond;
  sound.position = 0;
  sound.sampleIndex = 0;
  sound.sampleSum = 0;
  std::fill(std::begin(sound.samples), std::end(sound.samples), int16_t{0});
}

// A listener that comes in the middle of a frame hears it from there on.
void UpdateListening() {
  const bool wanted = SoundListened();
  if (wanted && !sound.listening) {
    sound.sampleIndex = static_cast<int32_t>(static_cast<int64_t>(sound.position) *
                                             kSoundFrameSamples / sound.frameCycles);
    if (trueConsole) {
      sound.sampleIndex = 0;
      consoleSound.sampleStart = sound.position;
      consoleSound.sampleDue = sound.position + kConsoleSampleCycles;
    }
    sound.sampleSum = 0;
    // The filters start settled on the levels as they stand, as if they
    // had been listening all along, so a new listener hears no thump.
    sound.filters = OutputFilters{};
    sound.filters.highPassSlowIn = CurrentMix();
  }
  sound.listening = wanted;
}

// Lowers a running timer by the span; at 0 its channel is clocked and the
// timer starts again.
bool TimerExpires(int32_t& timer, int32_t span) {
  timer -= span;
  return timer <= 0;
}

void RunSound(int32_t target) {
  if (sound.frameCycles == 0) StartFrame();
  UpdateListening();
  while (sound.position < target) {
    const bool pulse1 = PulseRunning(sound.pulse[0], 0);
    const bool pulse2 = PulseRunning(sound.pulse[1], 1);
    const bool triangle = TriangleRunning();
    const bool noise = NoiseRunning();
    const bool dmc = DmcRunning();
    int32_t span =
        std::min(target - sound.position, NextSequencerEvent().cycle - sound.sequencerCycle);
    if (pulse1) span = std::min(span, sound.pulse[0].timer);
    if (pulse2) span = std::min(span, sound.pulse[1].timer);
    if (triangle) span = std::min(span, sound.triangle.timer);
    if (noise) span = std::min(span, sound.noise.timer);
    if (dmc) span = std::min(span, sound.dmc.timer);
    if (consoleSound.restartAt >= 0) span = std::min(span, consoleSound.restartAt - sound.position);
    if (sound.listening) {
      span = std::min(span, SampleEnd(sound.sampleIndex) - sound.position);
      sound.sampleSum += CurrentMix() * span;
    }
    sound.position += span;
    sound.sequencerCycle += span;
    for (int channel = 0; channel < 2; ++channel) {
      PulseChannel& pulse = sound.pulse[channel];
      if ((channel == 0 ? pulse1 : pulse2) && TimerExpires(pulse.timer, span)) {
        pulse.timer = 2 * (pulse.period + 1);
        pulse.dutyStep = static_cast<int16_t>((pulse.dutyStep + 1) & 7);
      }
    }
    if (triangle && TimerExpires(sound.triangle.timer, span)) {
      sound.triangle.timer = sound.triangle.period + 1;
      sound.triangle.step = static_cast<int16_t>((sound.triangle.step + 1) & 31);
    }
    if (noise && TimerExpires(sound.noise.timer, span)) {
      sound.noise.timer = sound.noise.period;
      ClockNoise();
    }
    if (dmc && TimerExpires(sound.dmc.timer, span)) {
      sound.dmc.timer = sound.dmc.rate;
      ClockDmc();
    }
    if (sound.sequencerCycle == NextSequencerEvent().cycle) ClockSequencer();
    if (sound.position == consoleSound.restartAt) RestartSequence();
    if (sound.listening && sound.position == SampleEnd(sound.sampleIndex)) FinishSample();
  }
  if (trueConsole) consoleSound.nextEvent = NextSoundEventCycle();
}

void CatchUp(FramePosition at) {
  if (sound.frameCycles == 0) StartFrame();
  if (trueConsole) {
    RunSound(std::min(std::max(at.cycles, sound.position), ConsoleFrameEndCycles()));
    return;
  }
  const int64_t target = static_cast<int64_t>(std::max(at.cycles, 0)) * sound.frameCycles /
                         std::max(at.frameLength, 1);
  RunSound(static_cast<int32_t>(std::min<int64_t>(target, sound.frameCycles)));
}

// ---------------------------------------------------------------------------
// The registers.

void LoadLength(int16_t& length, int enableBit, int16_t value) {
  if ((sound.enabled & (1 << enableBit)) != 0) length = kLengthTable[(value >> 3) & 0x1F];
}

void WritePulse(int channel, int reg, int16_t value) {
  PulseChannel& pulse = sound.pulse[channel];
  switch (reg) {
    case 0:  // duty, halt, constant volume, volume
      pulse.duty = static_cast<int16_t>((value >> 6) & 3);
      pulse.halt = (value & 0x20) != 0;
      pulse.constant = (value & 0x10) != 0;
      pulse.volume = static_cast<int16_t>(value & 0x0F);
      break;
    case 1:  // sweep
      pulse.sweepEnabled = (value & 0x80) != 0;
      pulse.sweepPeriod = static_cast<int16_t>((value >> 4) & 7);
      pulse.sweepNegate = (value & 0x08) != 0;
      pulse.sweepShift = static_cast<int16_t>(value & 7);
      pulse.sweepReload = true;
      break;
    case 2:  // timer low
      pulse.period = (pulse.period & 0x700) | (value & 0xFF);
      break;
    case 3:  // length, timer high: the note starts again
      pulse.period = (pulse.period & 0xFF) | ((value & 7) << 8);
      LoadLength(pulse.length, channel, value);
      pulse.envelope.restart = true;
      pulse.dutyStep = 0;
      break;
  }
}

void WriteTriangle(int reg, int16_t value) {
  TriangleChannel& triangle = sound.triangle;
  switch (reg) {
    case 0:  // control, linear-counter reload
      triangle.control = (value & 0x80) != 0;
      triangle.linearReload = static_cast<int16_t>(value & 0x7F);
      break;
    case 2:  // timer low
      triangle.period = (triangle.period & 0x700) | (value & 0xFF);
      break;
    case 3:  // length, timer high
      triangle.period = (triangle.period & 0xFF) | ((value & 7) << 8);
      LoadLength(triangle.length, 2, value);
      triangle.linearReloadFlag = true;
      break;
  }
}

void WriteNoise(int reg, int16_t value) {
  NoiseChannel& noise = sound.noise;
  switch (reg) {
    case 0:  // halt, constant volume, volume
      noise.halt = (value & 0x20) != 0;
      noise.constant = (value & 0x10) != 0;
      noise.volume = static_cast<int16_t>(value & 0x0F);
      break;
    case 2:  // mode, period
      noise.shortMode = (value & 0x80) != 0;
      noise.period = kNoisePeriods[value & 0x0F];
      break;
    case 3:  // length
      LoadLength(noise.length, 3, value);
      noise.envelope.restart = true;
      break;
  }
}

void WriteDmc(int reg, int16_t value) {
  DmcChannel& dmc = sound.dmc;
  switch (reg) {
    case 0:  // interrupt enable (the console's only), loop, rate
      dmc.loop = (value & 0x40) != 0;
      dmc.rate = kDmcRates[value & 0x0F];
      if (trueConsole) {
        consoleSound.sampleInterruptOn = (value & kSampleInterruptBit) != 0;
        if (!consoleSound.sampleInterruptOn) SetSampleInterrupt(false);
      }
      break;
    case 1:  // output level
      dmc.level = static_cast<int16_t>(value & 0x7F);
      break;
    case 2:  // sample address
      dmc.sampleAddress = kSampleBase + (value & 0xFF) * 64;
      break;
    case 3:  // sample length
      dmc.sampleLength = (value & 0xFF) * 16 + 1;
      break;
  }
}

// Clearing a channel's bit silences it at once; setting the delta
// modulation's bit starts its sample when none is left to play.
void WriteEnable(int16_t value) {
  if (trueConsole) SetSampleInterrupt(false);
  sound.enabled = static_cast<int16_t>(value & 0x1F);
  if ((value & 0x01) == 0) sound.pulse[0].length = 0;
  if ((value & 0x02) == 0) sound.pulse[1].length = 0;
  if ((value & 0x04) == 0) sound.triangle.length = 0;
  if ((value & 0x08) == 0) sound.noise.length = 0;
  DmcChannel& dmc = sound.dmc;
  if ((value & 0x10) == 0) {
    dmc.bytesLeft = 0;
  } else if (dmc.bytesLeft == 0) {
    if (!DmcRunning()) dmc.timer = dmc.rate;
    RestartSample();
    FillSampleBuffer();
  }
}

// On the console the write restarts the sequence 3 cycles after the write
// cycle when it falls on a sound-unit cycle (an even count from power-on),
// 4 after it otherwise; its inhibit bit clears the frame interrupt at once.
void WriteConsoleFrameCounter(int16_t value) {
  consoleSound.inhibit = (value & 0x40) != 0;
  if (consoleSound.inhibit) SetFrameInterrupt(false);
  consoleSound.restartFiveStep = (value & 0x80) != 0;
  consoleSound.restartAt = sound.position + (ConsoleCycleOdd(sound.position) ? 4 : 3);
}

// The sequence starts again; the 5-step mode clocks every unit at once.
void WriteFrameCounter(int16_t value) {
  sound.fiveStep = (value & 0x80) != 0;
  sound.sequencerCycle = 0;
  sound.sequencerStep = 0;
  if (sound.fiveStep) {
    ClockQuarterFrame();
    ClockHalfFrame();
  }
}

// A silent timer starts its count afresh when its channel is heard again.
void ArmStoppedTimers() {
  for (PulseChannel& pulse : sound.pulse) {
    if (pulse.timer <= 0) pulse.timer = 2 * (pulse.period + 1);
  }
  if (sound.triangle.timer <= 0) sound.triangle.timer = sound.triangle.period + 1;
  if (sound.noise.timer <= 0) sound.noise.timer = std::max(sound.noise.period, kNoisePeriods[0]);
  if (sound.dmc.timer <= 0) sound.dmc.timer = std::max(sound.dmc.rate, kDmcRates[15]);
}

}  // namespace

double MixSound(int pulse1, int pulse2, int triangle, int noise, int dmc) {
  const double pulse = pulse1 + pulse2 == 0 ? 0.0 : 95.88 / (8128.0 / (pulse1 + pulse2) + 100.0);
  const double sum = triangle / 8227.0 + noise / 12241.0 + dmc / 22638.0;
  const double tnd = sum == 0 ? 0.0 : 159.79 / (1.0 / sum + 100.0);
  return pulse + tnd;
}

void WriteSoundRegister(int32_t address, int16_t value, FramePosition at) {
  CatchUp(at);
  const int reg = address & 3;
  if (address <= 0x4003) {
    WritePulse(0, reg, value);
  } else if (address <= 0x4007) {
    WritePulse(1, reg, value);
  } else if (address <= 0x400B) {
    WriteTriangle(reg, value);
  } else if (address <= 0x400F) {
    WriteNoise(reg, value);
  } else if (address <= 0x4013) {
    WriteDmc(reg, value);
  } else if (address == 0x4015) {
    WriteEnable(value);
  } else if (address == 0x4017) {
    if (trueConsole) {
      WriteConsoleFrameCounter(value);
    } else {
      WriteFrameCounter(value);
    }
  }
  ArmStoppedTimers();
  if (trueConsole) consoleSound.nextEvent = NextSoundEventCycle();
}

// The console's frame hands on the samples that ended in it, and the
// counts the unit keeps move to the next frame's.
void EndConsoleSoundFrame() {
  const int32_t frameEnd = ConsoleFrameEndCycles();
  RunSound(frameEnd);
  if (SoundListened()) PlaySoundFrame(std::span<const int16_t>(sound.samples, sound.sampleIndex));
  // Unheard, there is no sample being summed; a listener starts afresh.
  consoleSound.sampleStart = sound.listening ? consoleSound.sampleStart - frameEnd : 0;
  consoleSound.sampleDue = sound.listening ? consoleSound.sampleDue - frameEnd : 0;
  if (consoleSound.restartAt >= 0) consoleSound.restartAt -= frameEnd;
  StartFrame();
  consoleSound.nextEvent = NextSoundEventCycle();
}

void EndSoundFrame() {
  if (sound.frameCycles == 0) StartFrame();
  if (trueConsole) {
    EndConsoleSoundFrame();
    return;
  }
  RunSound(sound.frameCycles);
  if (SoundListened()) PlaySoundFrame(sound.samples);
  StartFrame();
}

int16_t ReadSoundStatus(int32_t cycles) {
  RunSoundTo(cycles);
  const int16_t value = static_cast<int16_t>(
      (sound.pulse[0].length > 0 ? 0x01 : 0) | (sound.pulse[1].length > 0 ? 0x02 : 0) |
      (sound.triangle.length > 0 ? 0x04 : 0) | (sound.noise.length > 0 ? 0x08 : 0) |
      (sound.dmc.bytesLeft > 0 ? 0x10 : 0) | (consoleSound.frameInterrupt ? 0x40 : 0) |
      (consoleSound.sampleInterrupt ? 0x80 : 0));
  SetFrameInterrupt(false);
  return value;
}

// The frame interrupt's next rise: the next interrupting event of the
// 4-step sequence, or of the one a $4017 write is to start; the next
// sample fetch: when the output unit next takes the buffer, at the timer's
// clock that ends its byte.
int32_t NextSoundEventCycle() {
  if (!trueConsole) return kNoSoundEvent;
  int32_t next = kNoSoundEvent;
  if (!consoleSound.inhibit && !consoleSound.frameInterrupt) {
    if (consoleSound.restartAt >= 0) {
      if (!consoleSound.restartFiveStep) next = consoleSound.restartAt + kConsoleFourStep[3].cycle;
    } else if (!sound.fiveStep) {
      for (int step = sound.sequencerStep; step < static_cast<int>(std::size(kConsoleFourStep));
           ++step) {
        if (kConsoleFourStep[step].interrupt) {
          next = sound.position + kConsoleFourStep[step].cycle - sound.sequencerCycle;
          break;
        }
      }
    }
  }
  const DmcChannel& dmc = sound.dmc;
  if (dmc.bufferFull && dmc.bytesLeft > 0) {
    const int32_t fetch =
        sound.position + std::max(dmc.timer, 1) + std::max(dmc.bitsLeft - 1, 0) * dmc.rate;
    next = std::min(next, fetch);
  }
  return next;
}

void RunSoundTo(int32_t cycles) { CatchUp(FramePosition{cycles, kFrameLengthCycles}); }

int16_t TakeSampleFetches() {
  const int16_t fetches = consoleSound.fetchesOwed;
  consoleSound.fetchesOwed = 0;
  return fetches;
}

void ResetSoundUnit() {
  sound = SoundState{};
  consoleSound = {false, false, false, false, -1, false, 0, 0, 0, kNoSoundEvent};
}

std::string SoundStateProblem(const SoundState& state) {
  constexpr int32_t kShortFrame = kSoundClockHz / kSoundFramesPerSecond;
  const int32_t cycles = state.frameCycles;
  if (trueConsole) {
    if (cycles != 0 && cycles != kLongestConsoleFrame) {
      return "sound.frameCycles " + std::to_string(cycles) + " is no frame's length";
    }
    if (state.position > cycles) {
      return "sound.position " + std::to_string(state.position) + " is past the frame's end";
    }
    return "";
  }
  if (cycles != 0 && cycles != kShortFrame && cycles != kShortFrame + 1) {
    return "sound.frameCycles " + std::to_string(cycles) + " is no frame's length";
  }
  if (state.position > cycles) {
    return "sound.position " + std::to_string(state.position) + " is past the frame's end";
  }
  // A listened frame's position lies within the sample being summed.
  if (state.listening && cycles > 0) {
    const int32_t index = state.sampleIndex;
    const int32_t start = index == 0 ? 0 : SampleEndIn(cycles, index - 1);
    if (state.position < start || state.position > SampleEndIn(cycles, index)) {
      return "sound.sampleIndex " + std::to_string(index) + " is not the sample of sound.position";
    }
  }
  return "";
}

}  // namespace quazmir
