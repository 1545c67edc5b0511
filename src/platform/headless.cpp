// The headless runner: the program with the virtual display, a virtual
// clock, and keys from a script that advances whenever the program reads the
// keyboard or waits for a key.
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/ascii.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/frame_timing.h"
#include "platform/front_ends.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/sound_output.h"
#include "platform/system.h"

namespace quazmir {

namespace {

constexpr int kStatusBadScript = 2;
constexpr int kStatusScriptEnded = 3;
constexpr std::string_view kScriptEndedMessage = "script ended while the program waits for a key";

enum class StepKind { Keys, Hold, Release, Polls, Screenshot, Stats, Audio, Stop };

struct ScriptStep {
  StepKind kind;
  int line;
  std::vector<std::string> keys;  // Keys, Hold, Release
  int64_t polls = 0;              // Polls
  std::string file;               // Screenshot, Stats, Audio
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
  const std::string command(line.substr(0, end));
  const std::string_view rest = line.substr(end);
  step = ScriptStep{StepKind::Keys, number, {}, 0, {}};
  hasStep = true;
  if (command == "type") {
    // Everything after the first blank is typed as written, '#' included.
    if (rest.empty()) return Complain(complaint, "type needs a text");
    for (char c : rest.substr(1)) step.keys.emplace_back(1, c);
    return true;
  }
  const std::vector<std::string> words = Words(rest);
  if (command == "key" || command == "hold" || command == "release") {
    step.kind = command == "hold"      ? StepKind::Hold
                : command == "release" ? StepKind::Release
                                       : StepKind::Keys;
    if (words.empty()) return Complain(complaint, command + " needs at least one key name");
    for (const std::string& word : words) {
      std::string key;
      if (!KeyForName(word, key)) return Complain(complaint, "unknown key " + word);
      step.keys.push_back(key);
    }
    return true;
  }
  if (command == "polls") {
    step.kind = StepKind::Polls;
    if (words.size() != 1 || words[0].size() > 9 ||
        words[0].find_first_not_of("0123456789") != std::string::npos) {
      return Complain(complaint, "polls needs a count");
    }
    step.polls = std::stoll(words[0]);
    return true;
  }
  if (command == "screenshot" || command == "stats" || command == "audio") {
    step.kind = command == "stats"   ? StepKind::Stats
                : command == "audio" ? StepKind::Audio
                                     : StepKind::Screenshot;
    if (words.size() != 1) return Complain(complaint, command + " needs one file name");
    step.file = words[0];
    return true;
  }
  if (command == "stop") {
    step.kind = StepKind::Stop;
    if (!words.empty()) return Complain(complaint, "stop takes nothing after it");
    return true;
  }
  return Complain(complaint, "unknown command " + command);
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

// ---------------------------------------------------------------------------
// The sound, into a WAV file: PCM, 16-bit, mono, 48,000 Hz. The header is
// brought up to date after every frame, so the file is whole whenever the
// run stops.

class WavRecorder : public SoundSink {
 public:
  bool Open(const std::string& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    dataBytes_ = 0;
    WriteHeader();
    return static_cast<bool>(out_);
  }

  void PlaySoundFrame(std::span<const int16_t> samples) override {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
      const auto value = static_cast<uint16_t>(sample);
      bytes += static_cast<char>(value & 0xFF);
      bytes += static_cast<char>(value >> 8);
    }
    out_.seekp(0, std::ios::end);
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    dataBytes_ += static_cast<uint32_t>(bytes.size());
    WriteHeader();
  }

 private:
  static constexpr uint32_t kHeaderBytes = 44;

  void Put16(uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out_.write(bytes, 2);
  }
  void Put32(uint32_t value) {
    Put16(static_cast<uint16_t>(value & 0xFFFF));
    Put16(static_cast<uint16_t>(value >> 16));
  }

  void WriteHeader() {
    out_.seekp(0);
    out_.write("RIFF", 4);
    Put32(kHeaderBytes - 8 + dataBytes_);
    out_.write("WAVEfmt ", 8);
    Put32(16);  // the format block's size
    Put16(1);   // PCM
    Put16(1);   // mono
    Put32(kSoundSampleRate);
    Put32(kSoundSampleRate * 2);  // bytes a second
    Put16(2);                     // bytes a sample
    Put16(16);                    // bits a sample
    out_.write("data", 4);
    Put32(dataBytes_);
    out_.flush();
  }

  std::ofstream out_;
  uint32_t dataBytes_ = 0;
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

  void PollKeyboard(bool waiting) override {
    VirtualHost::PollKeyboard(waiting);
    Advance();
  }

 private:
  // Queued keys go into the buffer as it has room; only once the program
  // has taken every key and found the keyboard empty as often as asked does
  // the script go on.
  void Advance() {
    for (;;) {
      while (!queued_.empty() && PushKey(queued_.front())) queued_.pop_front();
      if (!queued_.empty() || KeyBufferCount() > 0) return;
      if (pollsLeft_ > 0) {
        --pollsLeft_;
        return;
      }
      if (next_ == steps_.size()) throw ScriptRanOut{};
      RunStep(steps_[next_++]);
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
        if (!SavePng(CaptureShownPicture(), step.file)) Fail(step, "cannot write " + step.file);
        break;
      case StepKind::Stats:
        WriteStats(step);
        break;
      case StepKind::Audio:
        RecordSound(step);
        break;
      case StepKind::Stop:
        throw PowerCut{};
    }
  }

  void WriteStats(const ScriptStep& step) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::ofstream out(step.file);
    out << "flips " << PageFlipCount() << "\n"
        << "reads " << fileCounters.reads << "\n"
        << "writes " << fileCounters.writes << "\n";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    out << "seconds " << text << "\n";
    if (!out) Fail(step, "cannot write " + step.file);
  }

  // From this step on every frame's sound goes to the file; a later audio
  // step moves on to a new file.
  void RecordSound(const ScriptStep& step) {
    SetSoundSink(nullptr);
    recorder_ = std::make_unique<WavRecorder>();
    if (!recorder_->Open(step.file)) {
      recorder_.reset();
      Fail(step, "cannot write " + step.file);
    }
    SetSoundSink(recorder_.get());
  }

  [[noreturn]] static void Fail(const ScriptStep& step, const std::string& problem) {
    throw StepFailed{"script line " + std::to_string(step.line) + ": " + problem};
  }

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  std::deque<std::string> queued_;
  int64_t pollsLeft_ = 0;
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
  StartFrameTiming();
  try {
    return program();
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const PowerCut&) {
    return 0;
  } catch (const ScriptRanOut&) {
    say(kScriptEndedMessage);
    return kStatusScriptEnded;
  } catch (const StepFailed& failure) {
    say(failure.message);
    return kStatusBadScript;
  }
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
  return RunHeadlessScript(script, program, nullptr);
}

}  // namespace quazmir
