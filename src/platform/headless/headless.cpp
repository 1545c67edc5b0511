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
#include <sstream>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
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

enum class StepKind {
  Keys,
  Hold,
  Release,
  Polls,
  Screenshot,
  Stats,
  Audio,
  Save,
  Load,
  Reset,
  Stop
};

struct ScriptStep {
  StepKind kind;
  int line;
  std::vector<std::string> keys;  // Keys, Hold, Release
  int64_t polls = 0;              // Polls
  std::string file;               // Screenshot, Stats, Audio, Save, Load
};

// Thrown through the program to leave it at once: `stop`, the end of the
// script, or a step that cannot be carried out. The program knows nothing
// of these, so no clean-up of its own runs, as after a power cut.
struct PowerCut {};
struct ScriptRanOut {};
struct StepFailed {
  std::string message;
};

// ---------------------------------------------------------------------------
// Reading the script.

struct KeyName {
  std::string_view name;
  char key;          // the character, 0 for an extended key
  uint8_t scanCode;  // extended keys
};

constexpr KeyName kKeyNames[] = {
    {"ENTER", kKeyEnter, 0},    {"ESC", kKeyEscape, 0},  {"BACKSPACE", kKeyBackspace, 0},
    {"TAB", kKeyTab, 0},        {"SPACE", ' ', 0},       {"UP", 0, kScanUp},
    {"DOWN", 0, kScanDown},     {"LEFT", 0, kScanLeft},  {"RIGHT", 0, kScanRight},
    {"HOME", 0, kScanHome},     {"END", 0, kScanEnd},    {"PGUP", 0, kScanPageUp},
    {"PGDN", 0, kScanPageDown}, {"INS", 0, kScanInsert}, {"DEL", 0, kScanDelete},
};

// F1..F10 with the given prefix: the number, 0 when the name is not one.
int FunctionKeyNumber(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size() + 1);
  if (name[prefix.size()] != 'F' || digits.empty() || digits.size() > 2) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  const int number = std::stoi(digits);
  return (number >= 1 && number <= 10) ? number : 0;
}

// The key text for a name of the `key` command; false for an unknown name.
bool KeyForName(std::string_view word, std::string& key) {
  if (word.size() == 1 && word[0] > ' ' && word[0] < 127) {
    key.assign(1, word[0]);
    return true;
  }
  const std::string name = UpperAscii(word);
  for (const KeyName& entry : kKeyNames) {
    if (entry.name == name) {
      key = entry.key != 0 ? std::string(1, entry.key) : ExtendedKey(entry.scanCode);
      return true;
    }
  }
  if (const int number = FunctionKeyNumber(name, ""); number > 0) {
    key = ExtendedKey(static_cast<uint8_t>(kScanF1 + number - 1));
    return true;
  }
  if (const int number = FunctionKeyNumber(name, "ALT+"); number > 0) {
    key = ExtendedKey(static_cast<uint8_t>(kScanAltF1 + number - 1));
    return true;
  }
  if (name.size() == 6 && name.compare(0, 5, "CTRL+") == 0 && name[5] >= 'A' && name[5] <= 'Z') {
    key.assign(1, static_cast<char>(name[5] - 'A' + 1));
    return true;
  }
  return false;
}

// A held character key is known by its upper case, as the window reports
// it; an extended key by its scan code as it is.
std::string HeldName(const std::string& key) { return key.size() == 1 ? UpperAscii(key) : key; }

bool Complain(std::string& complaint, std::string text) {
  complaint = std::move(text);
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a line after its command; a word starting with '#' begins a
// comment.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size() || text[at] == '#') break;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

// What follows a command's name on its line.
enum class Arguments {
  Text,      // the rest of the line, typed as written
  KeyNames,  // one or more key names
  Count,     // one count of polls
  FileName,  // one file name
  None,
};

struct Command {
  std::string_view name;
  StepKind step;
  Arguments arguments;
};

// The script's commands, one row each: its name, the step it makes and what
// follows it.
constexpr Command kCommands[] = {
    {"type", StepKind::Keys, Arguments::Text},
    {"key", StepKind::Keys, Arguments::KeyNames},
    {"hold", StepKind::Hold, Arguments::KeyNames},
    {"release", StepKind::Release, Arguments::KeyNames},
    {"polls", StepKind::Polls, Arguments::Count},
    {"screenshot", StepKind::Screenshot, Arguments::FileName},
    {"stats", StepKind::Stats, Arguments::FileName},
    {"audio", StepKind::Audio, Arguments::FileName},
    {"save", StepKind::Save, Arguments::FileName},
    {"load", StepKind::Load, Arguments::FileName},
    {"reset", StepKind::Reset, Arguments::None},
    {"stop", StepKind::Stop, Arguments::None},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// The arguments of a command into its step; `rest` is the line after the
// command's name, from the blank that ends the name.
bool ReadArguments(const Command& command, std::string_view rest, ScriptStep& step,
                   std::string& complaint) {
  const std::string name(command.name);
  const std::vector<std::string> words = Words(rest);
  switch (command.arguments) {
    case Arguments::Text:
      // Everything after the first blank is typed as written, '#' included.
      if (rest.empty()) return Complain(complaint, name + " needs a text");
      for (char c : rest.substr(1)) step.keys.emplace_back(1, c);
      return true;
    case Arguments::KeyNames:
      if (words.empty()) return Complain(complaint, name + " needs at least one key name");
      for (const std::string& word : words) {
        std::string key;
        if (!KeyForName(word, key)) return Complain(complaint, "unknown key " + word);
        step.keys.push_back(key);
      }
      return true;
    case Arguments::Count:
      if (words.size() != 1 || words[0].size() > 9 ||
          words[0].find_first_not_of("0123456789") != std::string::npos) {
        return Complain(complaint, name + " needs a count");
      }
      step.polls = std::stoll(words[0]);
      return true;
    case Arguments::FileName:
      if (words.size() != 1) return Complain(complaint, name + " needs one file name");
      step.file = words[0];
      return true;
    case Arguments::None:
      if (!words.empty()) return Complain(complaint, name + " takes nothing after it");
      return true;
  }
  return true;
}

// One line into a step; false with a complaint for a line that is wrong.
// Returns true with *hasStep false for blank and comment lines.
bool ParseLine(std::string_view line, int number, ScriptStep& step, bool& hasStep,
               std::string& complaint) {
  hasStep = false;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.remove_prefix(start);
  if (line.empty() || line[0] == '#') return true;
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string_view name = line.substr(0, end);
  const Command* command = FindCommand(name);
  if (command == nullptr) return Complain(complaint, "unknown command " + std::string(name));
  step = ScriptStep{command->step, number, {}, 0, {}};
  hasStep = true;
  return ReadArguments(*command, line.substr(end), step, complaint);
}

bool ParseScript(std::string_view script, std::vector<ScriptStep>& steps, std::string& complaint) {
  int number = 0;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    ++number;
    ScriptStep step;
    bool hasStep = false;
    std::string problem;
    if (!ParseLine(script.substr(start, end - start), number, step, hasStep, problem)) {
      complaint = "script line " + std::to_string(number) + ": " + problem;
      return false;
    }
    if (hasStep) steps.push_back(std::move(step));
    start = end + 1;
  }
  return true;
}

[[noreturn]] void FailStep(int line, const std::string& problem) {
  throw StepFailed{"script line " + std::to_string(line) + ": " + problem};
}

[[noreturn]] void CannotWrite(int line, const std::string& file, const std::string& reason) {
  FailStep(line, "cannot write " + file + ": " + reason);
}

// ---------------------------------------------------------------------------
// The sound, into a WAV file: PCM, 16-bit, mono, 48,000 Hz. The header is
// brought up to date after every frame, so the file is whole whenever the
// run stops. A write that fails ends the run; the file is cut back to the
// frames its header counts, so it stays whole then too.

class WavRecorder : public SoundSink {
 public:
  WavRecorder(int line, std::string name) : line_(line), name_(std::move(name)) {}

  bool Open(std::string& reason) {
    counted_ = 0;
    if (!file_.Open(name_, reason)) return false;
    if (PutHeader(0, reason)) return true;
    file_.Discard();  // no header, no sound file: nothing is left
    return false;
  }

  bool Close(std::string& reason) { return file_.Close(reason); }
  const std::string& Name() const { return name_; }

  void PlaySoundFrame(std::span<const int16_t> samples) override {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
      const auto value = static_cast<uint16_t>(sample);
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    const auto grown = static_cast<uint32_t>(counted_ + bytes.size());
    std::string reason;
    if (!file_.PutAt(kHeaderBytes + counted_, bytes, reason) || !PutHeader(grown, reason)) {
      file_.CutTo(kHeaderBytes + counted_);
      CannotWrite(line_, name_, reason);
    }
    counted_ = grown;
  }

 private:
  static constexpr uint32_t kHeaderBytes = 44;

  static void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
  }
  static void PutText(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
  }

  bool PutHeader(uint32_t dataBytes, std::string& reason) {
    std::vector<uint8_t> header;
    PutText(header, "RIFF");
    Put32(header, kHeaderBytes - 8 + dataBytes);
    PutText(header, "WAVEfmt ");
    Put32(header, 16);  // the format block's size
    Put16(header, 1);   // PCM
    Put16(header, 1);   // mono
    Put32(header, kSoundSampleRate);
    Put32(header, kSoundSampleRate * 2);  // bytes a second
    Put16(header, 2);                     // bytes a sample
    Put16(header, 16);                    // bits a sample
    PutText(header, "data");
    Put32(header, dataBytes);
    return file_.PutAt(0, header, reason);
  }

  int line_;
  std::string name_;
  GrowingFile file_;
  uint32_t counted_ = 0;  // the data bytes the header on disk counts
};

// ---------------------------------------------------------------------------
// Running it.

class HeadlessHost : public VirtualHost {
 public:
  explicit HeadlessHost(std::vector<ScriptStep> steps)
      : steps_(std::move(steps)), started_(std::chrono::steady_clock::now()) {}
  ~HeadlessHost() override {
    if (recorder_ != nullptr) SetSoundSink(nullptr);
  }

  // A signal that has come ends the program here, whether it reads the
  // keyboard or runs on.
  void PollKeyboard(bool waiting) override {
    EndIfSignalled();
    VirtualHost::PollKeyboard(waiting);
    Advance();
  }
  void Pump() override { EndIfSignalled(); }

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
