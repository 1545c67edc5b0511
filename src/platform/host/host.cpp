// The host behind the platform services, and the built-in one for tests.
#include "platform/host/host.h"

#include "platform/files/dos_files.h"
#include "platform/host/dropped_files.h"
#include "platform/host/frame_timing.h"
#include "platform/host/machine_requests.h"
#include "platform/host/play_speed.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/sound/sound_output.h"
#include "platform/vga/display.h"

namespace quazmir {

int64_t programWork;

void VirtualHost::PollKeyboard(bool) { clock_ += kSecondsPerPoll; }

bool VirtualHost::InRetrace() {
  // Flipping at each read lets a loop that waits for the bit to change end within two reads.
  retrace_ = !retrace_;
  return retrace_;
}

double VirtualHost::ClockSeconds() { return clock_; }

void VirtualHost::WaitUntilClock(double target) {
  // The clock never moves back here: a target already passed leaves it as it is.
  if (target > clock_) clock_ = target;
}

namespace {

// The status a program ends with when it waits for a key nobody can press.
constexpr int kStatusWaitsForever = 3;

class BuiltInHost : public VirtualHost {
 public:
  void PollKeyboard(bool waiting) override {
    VirtualHost::PollKeyboard(waiting);
    // The base's poll adds no keys, so with an empty buffer the loop in WaitKeyText would never
    // end; EndProgram throws, which unwinds out of it.
    if (waiting && KeyBufferCount() == 0) EndProgram(kStatusWaitsForever);
  }
  void Restart() {
    clock_ = kStartSeconds;
    retrace_ = false;
  }
};

BuiltInHost builtInHost;
// Never null, since SetHost puts the built-in host in place of nullptr; CurrentHost relies on
// that. The pointer does not own its host, so a front end's host must outlive its use here.
Host* currentHost = &builtInHost;

}  // namespace

void SetHost(Host* host) { currentHost = host != nullptr ? host : &builtInHost; }

Host& CurrentHost() { return *currentHost; }

void AnnounceClosingKeyWait() { CurrentHost().AwaitingClosingKey(); }

void ResetPlatform() {
  programWork = 0;
  ResetFiles();
  ResetDisplay();
  ResetKeyboard();
  InstallCloseHandler(nullptr);
  ResetMachineRequests();
  ResetPlaySpeed();
  ResetDroppedFiles();
  ReleaseEndSignals();
  SetSoundSink(nullptr);
  ResetFrameTiming();
  RestartBuiltInHost();
}

void RestartBuiltInHost() {
  builtInHost.Restart();
  SetHost(nullptr);
}

}  // namespace quazmir
