#include "window/settings.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <span>
#include <string_view>

#include "platform/files/output_files.h"
#include "platform/files/whole_folders.h"
#include "platform/host/host_folders.h"
#include "platform/host/program_end.h"
#include "window/strip_messages.h"

namespace quazmir {

PlayerSettings playerSettings;

namespace {

constexpr const char* kFileName = "quazmir.conf";
// A settings file is a few lines; anything larger is not one.
constexpr int64_t kLargestFile = 1 << 20;
// The mark some editors put at the start of a UTF-8 file: no part of its
// first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string WithoutByteOrderMark(const std::string& text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// The values of the machine, one row each.
struct MachineName {
  const char* name;
  MachineSetting machine;
};
constexpr MachineName kMachineNames[] = {
    {"designed", MachineSetting::Designed},
    {"true-picture", MachineSetting::TruePicture},
    {"true-console", MachineSetting::TrueConsole},
};

struct ChoiceName {
  const char* name;
  bool value;
};
constexpr ChoiceName kPictureNames[] = {{"designed", false}, {"console", true}};
constexpr ChoiceName kYesNoNames[] = {{"yes", true},  {"no", false},  {"on", true},
                                      {"off", false}, {"true", true}, {"false", false}};

struct Range {
  int lowest;
  int highest;
};
constexpr Range kVolumeRange = {0, 100};
constexpr Range kScaleRange = {1, 4};

// By the button's bit in the joypad's report.
constexpr const char* kButtonNames[kJoypadButtons] = {"a",  "b",    "select", "start",
                                                      "up", "down", "left",   "right"};

// The window's own keys, which a joypad button cannot take: they keep
// their meaning on the console picture.
bool IsFrontEndKey(SDL_Keycode key) {
  if (key >= SDLK_F1 && key <= SDLK_F12) return true;
  return key == SDLK_ESCAPE || key == SDLK_PAUSE || key == SDLK_MINUS || key == SDLK_EQUALS ||
         key == SDLK_BACKQUOTE || key == SDLK_BACKSPACE;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

template <typename Row>
std::string NameList(std::span<const Row> rows) {
  std::string list;
  for (const Row& row : rows) list += (list.empty() ? "" : ", ") + std::string(row.name);
  return list;
}

template <typename Row>
const Row* FindName(std::span<const Row> rows, const std::string& value) {
  for (const Row& row : rows) {
    if (Lower(value) == row.name) return &row;
  }
  return nullptr;
}

// One line of the file to take: its section, name and value, and where it
// stands. A reason is set when it cannot be taken.
struct SettingLine {
  SettingValues& values;
  std::string name;
  std::string value;
  std::string reason;
};

bool ReadNumber(SettingLine& line, Range range, int& out) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(line.value.c_str(), &end, 10);
  if (line.value.empty() || *end != '\0' || errno != 0 || number < range.lowest ||
      number > range.highest) {
    line.reason = line.name + " " + line.value + " is not " + std::to_string(range.lowest) +
                  " to " + std::to_string(range.highest);
    return false;
  }
  out = static_cast<int>(number);
  return true;
}

template <typename Row>
const Row* ReadChoice(SettingLine& line, std::span<const Row> rows) {
  const Row* row = FindName(rows, line.value);
  if (row == nullptr) {
    line.reason = line.name + " " + line.value + " is not one of " + NameList(rows);
  }
  return row;
}

// "joypad1.a" and "gamepad2.start": the joypad (0 or 1) and the button's bit.
bool ReadButtonName(const std::string& name, const char* prefix, int& joypad, int& bit) {
  const size_t length = std::strlen(prefix);
  if (name.size() < length + 3 || name.compare(0, length, prefix) != 0) return false;
  if (name[length] < '1' || name[length] > '0' + kJoypads || name[length + 1] != '.') return false;
  joypad = name[length] - '1';
  for (bit = 0; bit < kJoypadButtons; ++bit) {
    if (name.substr(length + 2) == kButtonNames[bit]) return true;
  }
  return false;
}

std::string ButtonTitle(int joypad, int bit) {
  return "joypad " + std::to_string(joypad + 1) + " " + kButtonNames[bit];
}

void TakeKey(SettingLine& line, int joypad, int bit) {
  const SDL_Keycode key = SDL_GetKeyFromName(line.value.c_str());
  if (key == SDLK_UNKNOWN) {
    line.reason = line.name + ": no key is named " + line.value;
    return;
  }
  if (IsFrontEndKey(key)) {
    line.reason = line.name + ": " + SDL_GetKeyName(key) + " is a key of the window's own";
    return;
  }
  for (int otherPad = 0; otherPad < kJoypads; ++otherPad) {
    for (int other = 0; other < kJoypadButtons; ++other) {
      if ((otherPad != joypad || other != bit) && line.values.keys[otherPad][other] == key) {
        line.reason = line.name + ": " + SDL_GetKeyName(key) + " is " +
                      ButtonTitle(otherPad, other) + " already";
        return;
      }
    }
  }
  line.values.keys[joypad][bit] = key;
}

void TakePadButton(SettingLine& line, int joypad, int bit) {
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(line.value.c_str());
  if (button == SDL_CONTROLLER_BUTTON_INVALID) {
    line.reason = line.name + ": no gamepad button is named " + line.value;
    return;
  }
  for (int other = 0; other < kJoypadButtons; ++other) {
    if (other != bit && line.values.padButtons[joypad][other] == button) {
      line.reason =
          line.name + ": " + line.value + " is " + ButtonTitle(joypad, other) + " already";
      return;
    }
  }
  line.values.padButtons[joypad][bit] = button;
}

// The table of settings: each name and how its value is taken.
using TakeSetting = void (*)(SettingLine& line);
struct SettingRow {
  const char* name;
  TakeSetting take;
};
constexpr SettingRow kSettingRows[] = {
    {"machine",
     [](SettingLine& line) {
       if (const auto* row = ReadChoice<MachineName>(line, kMachineNames)) {
         line.values.machine = row->machine;
       }
     }},
    {"picture",
     [](SettingLine& line) {
       if (const auto* row = ReadChoice<ChoiceName>(line, kPictureNames)) {
         line.values.consolePicture = row->value;
       }
     }},
    {"volume",
     [](SettingLine& line) {
       if (int volume = 0; ReadNumber(line, kVolumeRange, volume)) line.values.volume = volume;
     }},
    {"scale",
     [](SettingLine& line) {
       if (int scale = 0; ReadNumber(line, kScaleRange, scale)) line.values.scale = scale;
     }},
    {"fullscreen",
     [](SettingLine& line) {
       if (const auto* row = ReadChoice<ChoiceName>(line, kYesNoNames)) {
         line.values.fullscreen = row->value;
       }
     }},
};

void TakeLine(SettingLine& line) {
  for (const SettingRow& row : kSettingRows) {
    if (line.name == row.name) return row.take(line);
  }
  int joypad = 0;
  int bit = 0;
  if (ReadButtonName(line.name, "joypad", joypad, bit)) return TakeKey(line, joypad, bit);
  if (ReadButtonName(line.name, "gamepad", joypad, bit)) return TakePadButton(line, joypad, bit);
  line.reason = "there is no setting " + line.name;
}

// A section header's name ("[GAME (U) [!].NES-1a2b3c4d]" names
// "GAME (U) [!].NES-1a2b3c4d", as a cartridge's name may hold brackets):
// up to the first "]" that ends the line or comes before a comment; false
// when the line (trimmed) is no header.
bool ReadSectionHeader(const std::string& content, std::string& section) {
  if (content.empty() || content[0] != '[') return false;
  size_t close = content.find(']');
  if (close == std::string::npos) return false;
  for (size_t at = close; at != std::string::npos; at = content.find(']', at + 1)) {
    const std::string rest = content.substr(at + 1);
    const std::string after = Trimmed(rest);
    if (after.empty() || (rest != after && (after[0] == ';' || after[0] == '#'))) {
      close = at;
      break;
    }
  }
  section = Trimmed(content.substr(1, close - 1));
  return true;
}

// The parser reads the text a line at a time through here, so every call
// of the handler knows its line's number and its section: the parser's
// own section name ends at the first "]".
struct Reading {
  const std::string& text;
  size_t at = 0;
  int line = 0;
  std::string section;  // "" for the lines before any section
  std::set<int> taken;  // the lines the parser found a setting on
  SettingsFile& file;
};

char* ReadLine(char* into, int room, void* stream) {
  Reading& reading = *static_cast<Reading*>(stream);
  if (reading.at >= reading.text.size() || room <= 1) return nullptr;
  size_t end = reading.text.find('\n', reading.at);
  end = end == std::string::npos ? reading.text.size() : end + 1;
  // The parser takes an indented line for the one before it continued, so
  // the indentation goes: an indented setting is a setting of its own, as
  // the rewrite finds it.
  const size_t start = std::min(reading.text.find_first_not_of(" \t", reading.at), end);
  // A line longer than the parser's room is cut; the rest of it is not a
  // line of its own.
  const size_t length = std::min(end - start, static_cast<size_t>(room - 1));
  std::memcpy(into, reading.text.data() + start, length);
  into[length] = '\0';
  const size_t lineEnd = reading.text[end - 1] == '\n' ? end - 1 : end;
  ReadSectionHeader(Trimmed(reading.text.substr(start, lineEnd - start)), reading.section);
  reading.at = end;
  ++reading.line;
  return into;
}

int TakeParsed(void* user, const char* /*section*/, const char* name, const char* value) {
  Reading& reading = *static_cast<Reading*>(user);
  reading.taken.insert(reading.line);
  SettingValues& values =
      reading.section.empty() ? reading.file.common : reading.file.cartridges[reading.section];
  SettingLine line{values, Lower(name), value, {}};
  TakeLine(line);
  if (!line.reason.empty()) {
    reading.file.skipped.push_back(SkippedLine{reading.line, line.reason});
  }
  return 1;
}

// Lines that are no comment, no section and no setting (the parser only
// counts them).
void NoteUnreadLines(Reading& reading) {
  size_t at = 0;
  for (int line = 1; at < reading.text.size(); ++line) {
    size_t end = reading.text.find('\n', at);
    if (end == std::string::npos) end = reading.text.size();
    const std::string content = Trimmed(reading.text.substr(at, end - at));
    at = end + 1;
    if (content.empty() || content[0] == ';' || content[0] == '#') continue;
    if (content[0] == '[') {
      // Without its "]" the parser keeps the section before.
      if (content.find(']') == std::string::npos) {
        reading.file.skipped.push_back(SkippedLine{line, "it is no [section]"});
      }
      continue;
    }
    if (reading.taken.count(line) != 0) continue;
    reading.file.skipped.push_back(SkippedLine{line, "it is no name = value"});
  }
}

// The line's name when it is a setting, "" otherwise; a section header's
// name in section.
std::string LineName(const std::string& line, std::string& section, bool& header) {
  const std::string content = Trimmed(line);
  header = false;
  if (content.empty() || content[0] == ';' || content[0] == '#') return {};
  if (content[0] == '[') {
    header = ReadSectionHeader(content, section);
    return {};
  }
  const size_t equals = content.find_first_of("=:");
  if (equals == std::string::npos) return {};
  return Lower(Trimmed(content.substr(0, equals)));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

template <typename T>
void Overlay(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

// A section's buttons over the common ones: a key or pad button the
// section gives one button is taken from every other.
template <typename T>
void OverlayButtons(std::optional<T> (&into)[kJoypads][kJoypadButtons],
                    const std::optional<T> (&from)[kJoypads][kJoypadButtons], T none,
                    bool perJoypad) {
  for (int joypad = 0; joypad < kJoypads; ++joypad) {
    for (int bit = 0; bit < kJoypadButtons; ++bit) {
      if (!from[joypad][bit]) continue;
      for (int otherPad = 0; otherPad < kJoypads; ++otherPad) {
        if (perJoypad && otherPad != joypad) continue;
        for (int other = 0; other < kJoypadButtons; ++other) {
          if (!from[otherPad][other] && into[otherPad][other] == from[joypad][bit]) {
            into[otherPad][other] = none;
          }
        }
      }
      into[joypad][bit] = from[joypad][bit];
    }
  }
}

void OverlayValues(EffectiveSettings& into, const SettingValues& from) {
  if (from.machine) {
    into.machine = *from.machine;
    into.consolePicture = *from.machine != MachineSetting::Designed;
  }
  if (from.consolePicture) into.consolePicture = *from.consolePicture;
  if (from.volume) into.volume = *from.volume;
  Overlay(into.scale, from.scale);
  if (from.fullscreen) into.fullscreen = *from.fullscreen;
  OverlayButtons(into.keys, from.keys, SDL_Keycode{SDLK_UNKNOWN}, false);
  OverlayButtons(into.padButtons, from.padButtons, SDL_CONTROLLER_BUTTON_INVALID, true);
}

}  // namespace

SettingsFile ParseSettings(const std::string& text) {
  SettingsFile file;
  const std::string body = WithoutByteOrderMark(text);
  Reading reading{body, 0, 0, {}, {}, file};
  ini_parse_stream(ReadLine, &reading, TakeParsed, &reading);
  NoteUnreadLines(reading);
  std::stable_sort(file.skipped.begin(), file.skipped.end(),
                   [](const SkippedLine& a, const SkippedLine& b) { return a.line < b.line; });
  return file;
}

std::string RewriteSetting(const std::string& text, const std::string& section,
                           const std::string& name, const std::string& value) {
  std::vector<std::string> lines = SplitLines(WithoutByteOrderMark(text));
  const std::string newLine = name + " = " + value;
  std::string current;
  bool inSection = section.empty();
  bool sectionFound = section.empty();
  std::optional<size_t> match;
  std::optional<size_t> lastInSection;  // the section's last setting, or its header
  std::optional<size_t> firstHeader;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool header = false;
    const std::string lineName = LineName(lines[i], current, header);
    if (header) {
      if (!firstHeader) firstHeader = i;
      inSection = current == section;
      if (inSection) {
        sectionFound = true;
        lastInSection = i;
      }
      continue;
    }
    if (!inSection || lineName.empty()) continue;
    lastInSection = i;
    if (lineName == Lower(name)) match = i;
  }
  if (match) {
    // The line's indentation and a carriage return at its end stay.
    const std::string& old = lines[*match];
    const size_t indent = old.find_first_not_of(" \t");
    const bool carriage = !old.empty() && old.back() == '\r';
    lines[*match] = old.substr(0, indent) + newLine + (carriage ? "\r" : "");
  } else if (!sectionFound) {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(newLine);
  } else if (lastInSection) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), newLine);
  } else if (firstHeader) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*firstHeader), newLine);
  } else {
    lines.push_back(newLine);
  }
  std::string out(text.starts_with(kByteOrderMark) ? kByteOrderMark : "");
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

EffectiveSettings ResolveSettings(const SettingsFile& file, const std::string& cartridgeKey,
                                  const CommandLineSettings& commandLine) {
  EffectiveSettings settings;
  OverlayValues(settings, file.common);
  if (const auto section = file.cartridges.find(cartridgeKey);
      !cartridgeKey.empty() && section != file.cartridges.end()) {
    OverlayValues(settings, section->second);
  }
  if (commandLine.machine) {
    settings.machine = *commandLine.machine;
    settings.consolePicture = *commandLine.machine != MachineSetting::Designed;
  }
  return settings;
}

const char* JoypadButtonName(int bit) { return kButtonNames[bit]; }

std::vector<std::string> GivenKeysText(const EffectiveSettings& settings) {
  std::vector<std::string> lines;
  for (int joypad = 0; joypad < kJoypads; ++joypad) {
    std::string keys;
    std::string pads;
    for (int bit = 0; bit < kJoypadButtons; ++bit) {
      const std::string button = std::string(keys.empty() ? "" : ", ") + kButtonNames[bit] + " ";
      if (const auto& key = settings.keys[joypad][bit]) {
        keys += button + (*key == SDLK_UNKNOWN ? "none" : SDL_GetKeyName(*key));
      }
      if (const auto& pad = settings.padButtons[joypad][bit]) {
        const char* name = SDL_GameControllerGetStringForButton(*pad);
        pads += std::string(pads.empty() ? "" : ", ") + kButtonNames[bit] + " " +
                (name != nullptr ? name : "none");
      }
    }
    const std::string number = std::to_string(joypad + 1);
    if (!keys.empty()) lines.push_back("joypad " + number + ": " + keys);
    if (!pads.empty()) lines.push_back("gamepad " + number + ": " + pads);
  }
  return lines;
}

std::string SkippedText(const SkippedLine& skipped) {
  return std::string(kFileName) + " line " + std::to_string(skipped.line) + ": " + skipped.reason +
         ", skipped";
}

namespace {

// The file's text as it is now ("" when there is none); false with the
// reason when it is there but cannot be read.
bool ReadSettingsText(std::string& text, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (HostEntryExists(playerSettings.path) &&
      !ReadHostFile(playerSettings.path, bytes, reason, ReadSize{kLargestFile, -1})) {
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

void LoadPlayerSettings(const CommandLineSettings& commandLine) {
  playerSettings = PlayerSettings{};
  playerSettings.path = ConfigFolder() + "/" + kFileName;
  playerSettings.commandLine = commandLine;
  std::string text;
  if (std::string reason; !ReadSettingsText(text, reason)) {
    WriteErrorLine("cannot read " + playerSettings.path + ": " + reason);
    QueueNotice("cannot read " + playerSettings.path + ": " + reason);
  }
  playerSettings.file = ParseSettings(text);
  // Said on standard error now, and in the window once it is open.
  for (const SkippedLine& skipped : playerSettings.file.skipped) {
    WriteErrorLine(SkippedText(skipped));
    QueueNotice(SkippedText(skipped));
  }
  playerSettings.now = ResolveSettings(playerSettings.file, "", commandLine);
}

void StartCartridgeSettings(const std::string& cartridgeKey) {
  playerSettings.cartridgeKey = cartridgeKey;
  playerSettings.now =
      ResolveSettings(playerSettings.file, cartridgeKey, playerSettings.commandLine);
}

bool CartridgeShapesWindow() {
  const auto section = playerSettings.file.cartridges.find(playerSettings.cartridgeKey);
  if (playerSettings.cartridgeKey.empty() || section == playerSettings.file.cartridges.end()) {
    return false;
  }
  return section->second.scale.has_value() || section->second.fullscreen.has_value();
}

bool ChangeSetting(bool cartridgeSection, const std::string& name, const std::string& value,
                   std::string& reason) {
  if (cartridgeSection && playerSettings.cartridgeKey.empty()) {
    reason = "the cartridge cannot be read";
    return false;
  }
  const std::string section = cartridgeSection ? playerSettings.cartridgeKey : "";
  // The file as it stands now, so that lines written into it since the
  // start (by the player, or by another window) stay too; one that cannot
  // be read is not written over.
  std::string before;
  if (!ReadSettingsText(before, reason)) {
    reason = "it cannot be read: " + reason;
    return false;
  }
  const std::string text = RewriteSetting(before, section, name, value);
  MakeDirectories(ConfigFolder());
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  if (!WriteWholeFile(playerSettings.path, bytes, reason)) return false;
  // The file as written now, with what it said before kept apart: lines
  // skipped at the start are not named again.
  SettingsFile file = ParseSettings(text);
  file.skipped = playerSettings.file.skipped;
  playerSettings.file = std::move(file);
  return true;
}

void ResetPlayerSettings() {
  playerSettings = PlayerSettings{};
  ResetNotices();
}

}  // namespace quazmir
