// Reading the headless runner's script: one command a line, each a row of
// the command table, its arguments read by what the row says follows it.
#include "platform/headless/headless_script.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/ascii.h"
#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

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

}  // namespace

bool ParseScript(std::string_view script, std::vector<ScriptStep>& steps, std::string& complaint) {
  int number = 0;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    ++number;
    // Read in place at the end of the steps, taken off again for a blank
    // or comment line.
    ScriptStep& step = steps.emplace_back();
    bool hasStep = false;
    std::string problem;
    if (!ParseLine(script.substr(start, end - start), number, step, hasStep, problem)) {
      complaint = "script line " + std::to_string(number) + ": " + problem;
      return false;
    }
    if (!hasStep) steps.pop_back();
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

}  // namespace quazmir
