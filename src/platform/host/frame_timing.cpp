/*
 * Measures the time from one flip to the next and prints it. StartFrameTiming has to run first,
 * since it clears the shared record and reads the environment; until then the Note calls return
 * without effect. Waited seconds and sound gaps build up in that record, and NoteFrameShown prints
 * both but sets only the waited time back to zero.
 */
#include "platform/host/frame_timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/sound/sound_queue.h"

namespace quazmir {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::duration<double> kFramePeriod{1.0 / 60.0};

struct FrameTiming {
  bool on;
  bool paced;
  Clock::time_point due;  // when the next frame is due, paced
  int64_t frames;
  Clock::time_point lastFlip;
  double waited;  // seconds waited since the last flip
  SilentGapMeter made;
  SilentGapMeter played;  // fed by the audio thread, under playedLock
};

FrameTiming timing{};
std::mutex playedLock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

void StartFrameTiming(FramePacing pacing) {
  ResetFrameTiming();
  const char* value = std::getenv("QUAZMIR_FRAME_TIMES");
  timing.on = value != nullptr;
  // The test of timing.on comes first because a null value cannot be made into a string_view.
  timing.paced =
      timing.on && pacing == FramePacing::WhenAsked && std::string_view(value) == "paced";
}

namespace {

// Waits until the frame is due on the 60 Hz schedule, as waited time.
void Pace() {
  const Clock::time_point now = Clock::now();
  // The first frame has no due time yet, and one more than a period late drops the old schedule.
  // With 100 ms due, a flip at 110 ms goes on unslept and makes 116.7 the next due time, while one
  // at 120 ms starts again with 136.7.
  if (timing.frames == 0 || now > timing.due + kFramePeriod) {
    timing.due = now + std::chrono::duration_cast<Clock::duration>(kFramePeriod);
    return;
  }
  if (now < timing.due) {
    std::this_thread::sleep_until(timing.due);
    timing.waited += std::chrono::duration<double>(Clock::now() - now).count();
  }
  timing.due += std::chrono::duration_cast<Clock::duration>(kFramePeriod);
}

}  // namespace

bool FrameTimingOn() { return timing.on; }

void NoteFrameShown() {
  if (!timing.on) return;
  // Pacing comes before the clock is read, so the sleep counts in this frame's length as well as
  // in its waited time.
  if (timing.paced) Pace();
  const Clock::time_point now = Clock::now();
  if (timing.frames > 0) {
    const double frame = Milliseconds(now - timing.lastFlip);
    int64_t played = 0;
    {
      std::lock_guard<std::mutex> lock(playedLock);
      // Only the count is taken under the lock, so printing the line does not hold up the audio
      // thread.
      played = timing.played.Gaps();
    }
    std::fprintf(stderr,
                 "quazmir: frame %lld: %.3f ms, outside the wait %.3f ms, sound gaps %lld made "
                 "%lld played\n",
                 static_cast<long long>(timing.frames), frame, frame - timing.waited * 1000.0,
                 static_cast<long long>(timing.made.Gaps()), static_cast<long long>(played));
  }
  ++timing.frames;
  timing.lastFlip = now;
  timing.waited = 0;
}

void NoteWaitedSeconds(double seconds) {
  if (timing.on) timing.waited += seconds;
}

void NoteSoundMade(std::span<const int16_t> samples) {
  if (timing.on) timing.made.Add(samples);
}

void NoteSoundPlayed(std::span<const int16_t> samples) {
  if (!timing.on) return;
  std::lock_guard<std::mutex> lock(playedLock);
  timing.played.Add(samples);
}

void ResetFrameTiming() {
  std::lock_guard<std::mutex> lock(playedLock);
  timing = FrameTiming{};
}

}  // namespace quazmir
