// The headless runner: the program with the virtual display, a virtual
// clock, and keys from a script that advances whenever the program reads the
// keyboard or waits for a key.
#include "platform/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/headless/headless_script.h"
#include "platform/headless/wav_recorder.h"
#include "platform/host/ascii.h"
#include "platform/host/frame_timing.h"
#include "platform/host/host.h"
#include "platform/host/machine_requests.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/sound/sound_output.h"
#include "platform/vga/display.h"

namespace quazmir {

namespace {

constexpr int kStatusBadScript = 2;
constexpr int kStatusScriptEnded = 3;
constexpr std::string_view kScriptEndedMessage = "script ended while the program waits for a key";

// A held character key is known by its upper case, as the window reports
// it; an extended key by its scan code as it is.
std::string HeldName(const std::string& key) { return key.size() == 1 ? UpperAscii(key) : key; }

class HeadlessHost : public VirtualHost {
 public:
  explicit HeadlessHost(std::vector<ScriptStep> steps)
      : steps_(std::move(steps)), started_(std::chrono::steady_clock::now()) {}
  ~HeadlessHost() override {
    if (recorder_ != nullptr) SetSoundSink(nullptr);
  }

  // A signal that has come ends the program here, at its next keyboard
  // read (at the latest the frame end's).
  void PollKeyboard(bool waiting) override {
    EndIfSignalled();
    VirtualHost::PollKeyboard(waiting);
    Advance();
  }

  // Closes the sound file at the end of the run; false with the reason
  // when the close fails.
  bool FinishRecording(std::string& problem) {
    SetSoundSink(nullptr);
    if (recorder_ == nullptr) return true;
    std::string reason;
    const bool closed = recorder_->Close(reason);
    if (!closed) problem = "cannot write " + recorder_->Name() + ": " + reason;
    recorder_.reset();
    return closed;
  }

 private:
  // Queued keys go into the buffer as it has room; only once the program
  // has taken every key and found the keyboard empty as often as asked does
  // the script go on.
  void Advance() {
    if (stopped_) return;
    for (;;) {
      while (!queued_.empty() && PushKey(queued_.front())) queued_.pop_front();
      if (!queued_.empty() || KeyBufferCount() > 0) return;
      if (pollsLeft_ > 0) {
        --pollsLeft_;
        return;
      }
      if (next_ == steps_.size()) throw ScriptRanOut{};
      RunStep(steps_[next_++]);
      if (stopped_) return;
    }
  }

  void RunStep(const ScriptStep& step) {
    switch (step.kind) {
      case StepKind::Keys:
        queued_.insert(queued_.end(), step.keys.begin(), step.keys.end());
        break;
      case StepKind::Hold:
        // The keys go down: each is pressed once and stays held.
        queued_.insert(queued_.end(), step.keys.begin(), step.keys.end());
        for (const std::string& key : step.keys) HoldKey(HeldName(key));
        break;
      case StepKind::Release:
        for (const std::string& key : step.keys) {
          if (!ReleaseKey(HeldName(key))) Fail(step, "release of a key that is not held");
        }
        break;
      case StepKind::Polls:
        pollsLeft_ = step.polls;
        break;
      case StepKind::Screenshot:
        if (std::string reason; !SavePng(CaptureShownPicture(), step.file, &reason)) {
          CannotWrite(step.line, step.file, reason);
        }
        break;
      case StepKind::Stats:
        WriteStats(step);
        break;
      case StepKind::Audio:
        RecordSound(step);
        break;
      case StepKind::Save:
        AskMachine(step, MachineAction::Save);
        break;
      case StepKind::Load:
        AskMachine(step, MachineAction::Load);
        break;
      case StepKind::Reset:
        AskMachine(step, MachineAction::Reset);
        break;
      case StepKind::Stop:
        // A save or load asked for before comes first: the program runs on
        // to its frame end, finding no more keys, and the cut comes there.
        EndAfterRequests(CutPower);
        stopped_ = true;
        break;
    }
  }

  [[noreturn]] static void CutPower() { throw PowerCut{}; }

  // Carried out at the frame end that follows this key read; a load the
  // program refuses says why on standard error and the run goes on.
  static void AskMachine(const ScriptStep& step, MachineAction action) {
    if (!RequestMachine(MachineRequest{action, 0, step.file})) {
      Fail(step, "no cartridge runs yet");
    }
  }

  // The counts go into memory first and onto the disk whole, so a disk
  // that fills up fails the step instead of leaving a cut file behind.
  void WriteStats(const ScriptStep& step) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    const std::string stats = "flips " + std::to_string(PageFlipCount()) + "\n" + "reads " +
                              std::to_string(fileCounters.reads) + "\n" + "writes " +
                              std::to_string(fileCounters.writes) + "\n" + "seconds " + text + "\n";
    const std::span bytes(reinterpret_cast<const uint8_t*>(stats.data()), stats.size());
    if (std::string reason; !WriteWholeFile(step.file, bytes, reason)) {
      CannotWrite(step.line, step.file, reason);
    }
  }

  // From this step on every frame's sound goes to the file; a later audio
  // step closes the file before and moves on to a new one.
  void RecordSound(const ScriptStep& step) {
    SetSoundSink(nullptr);
    std::string reason;
    if (recorder_ != nullptr && !recorder_->Close(reason)) {
      const std::string closed = recorder_->Name();
      recorder_.reset();
      CannotWrite(step.line, closed, reason);
    }
    recorder_ = std::make_unique<WavRecorder>(step.line, step.file);
    if (!recorder_->Open(reason)) {
      recorder_.reset();
      CannotWrite(step.line, step.file, reason);
    }
    SetSoundSink(recorder_.get());
  }

  [[noreturn]] static void Fail(const ScriptStep& step, const std::string& problem) {
    FailStep(step.line, problem);
  }

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  std::deque<std::string> queued_;
  int64_t pollsLeft_ = 0;
  bool stopped_ = false;  // `stop` waits for the requests before it
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<WavRecorder> recorder_;
};

// Puts the headless host in place for one run and takes it away again on
// every way out.
struct HostInstalled {
  explicit HostInstalled(Host* host) { SetHost(host); }
  ~HostInstalled() { SetHost(nullptr); }
};

}  // namespace

int RunHeadlessScript(std::string_view script, ProgramMain program, std::string* messages) {
  const auto say = [messages](std::string_view message) {
    if (messages != nullptr) {
      *messages += message;
      *messages += "\n";
    } else {
      std::cerr << message << std::endl;
    }
  };
  std::vector<ScriptStep> steps;
  std::string complaint;
  if (!ParseScript(script, steps, complaint)) {
    say(complaint);
    return kStatusBadScript;
  }
  HeadlessHost host(std::move(steps));
  HostInstalled installed(&host);
  StartFrameTiming(FramePacing::WhenAsked);
  int status = 0;
  try {
    status = program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const PowerCut&) {
    status = 0;
  } catch (const ScriptRanOut&) {
    // Ends of the script other than stop are the program's end: its
    // clean-up runs, as closing the window runs it.
    RunCloseHandler();
    say(kScriptEndedMessage);
    status = kStatusScriptEnded;
  } catch (const StepFailed& failure) {
    RunCloseHandler();
    say(failure.message);
    return kStatusBadScript;
  }
  // The sound file's last close is checked as its writes were.
  if (std::string problem; !host.FinishRecording(problem)) {
    say(problem);
    return kStatusBadScript;
  }
  return status;
}

int RunHeadless(int argc, char** argv, ProgramMain program) {
  if (argc != 2) {
    std::cerr << "usage: quazmir-headless SCRIPT" << std::endl;
    return kStatusBadScript;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read the script " << argv[1] << std::endl;
    return kStatusBadScript;
  }
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A signal ends the run as closing the window does: the scratch files go.
  CatchEndSignals(EndSignals::All);
  IgnoreWriteSignals();
  const int status = RunHeadlessScript(script, program, nullptr);
  ReleaseEndSignals();
  return status;
}

}  // namespace quazmir
