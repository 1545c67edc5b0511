// MACHINE.TXT: the machine record as text and back. Every value is written
// in a form that reads back as the same bits: whole numbers in decimal,
// doubles in their shortest decimal form (negative zero as -0, subnormals
// with their exponent). The reader takes exactly that form and nothing
// else: printable ASCII lines each ended by a line feed, no hex, no sign
// but a leading minus, nothing after a number.
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/true_picture.h"
#include "program/saves/saved_machine.h"

namespace quazmir {

namespace {

// The lines before the fields.
constexpr const char* kHashKey = "cartridge";
constexpr const char* kFrameKey = "frame";
constexpr const char* kShownPageKey = "display.shownPage";
// Only the console's machine writes this line; a save without it is the
// designed machine's.
constexpr const char* kMachineKey = "machine";
constexpr const char* kConsoleMachine = "console";

constexpr char kLineEnd = '\n';
constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

// The shortest form that reads back as the same double.
std::string NumberText(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// One value of a field in place, as text.
std::string ValueText(FieldType type, const uint8_t* at) {
  const double value = TypeInfo(type).load(at);
  if (type == FieldType::Double) return NumberText(value);
  return std::to_string(static_cast<int64_t>(value));
}

// A value as the writer writes it; false for anything else (a sign other
// than a leading minus, hex, trailing characters, a double that is not
// finite or is beyond a double's range).
bool ReadNumber(std::string_view word, FieldType type, double& value) {
  const char* end = word.data() + word.size();
  if (type == FieldType::Double) {
    const auto read = std::from_chars(word.data(), end, value, std::chars_format::general);
    return read.ec == std::errc{} && read.ptr == end && std::isfinite(value);
  }
  int64_t whole = 0;
  const auto read = std::from_chars(word.data(), end, whole);
  value = static_cast<double>(whole);
  // Far beyond every field's range, and still exact as a double.
  constexpr int64_t kLargestWhole = int64_t{1} << 40;
  return read.ec == std::errc{} && read.ptr == end && whole > -kLargestWhole &&
         whole < kLargestWhole;
}

// Puts a value read from text into place; the range has been checked.
void PutValue(FieldType type, double value, uint8_t* at) { TypeInfo(type).store(value, at); }

std::string RangeText(const FieldRange& range) {
  return "(" + NumberText(range.low) + " to " + NumberText(range.high) + ")";
}

bool Refuse(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

std::string HexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Every byte a printable ASCII character or a line end, and the last line
// ended too (a file cut short most often is not).
bool CheckCharacters(std::string_view text, std::string& reason) {
  int line = 1;
  for (const char c : text) {
    if (c == kLineEnd) {
      ++line;
    } else if (c < kFirstPrintable || c > kLastPrintable) {
      return Refuse(reason, "line " + std::to_string(line) + " holds the byte " +
                                HexByte(static_cast<uint8_t>(c)) +
                                ", which is no printable ASCII character");
    }
  }
  if (!text.empty() && text.back() != kLineEnd) {
    return Refuse(reason, "line " + std::to_string(line) + " has no line end");
  }
  return true;
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

using Lines = std::map<std::string, std::vector<std::string>>;

// The lines by their names; a name given twice or a line of one word is
// refused.
bool ReadLines(std::string_view text, Lines& lines, std::string& reason) {
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(kLineEnd, at);
    std::vector<std::string> words = SplitWords(text.substr(at, end - at));
    at = end + 1;
    ++number;
    if (words.empty()) continue;
    if (words.size() < 2) {
      return Refuse(reason, "line " + std::to_string(number) + " is not a name and a value");
    }
    const std::string name = words.front();
    words.erase(words.begin());
    if (!lines.emplace(name, std::move(words)).second) {
      return Refuse(reason, name + " is given twice");
    }
  }
  return true;
}

const std::string* SingleValue(const Lines& lines, const char* key) {
  const auto found = lines.find(key);
  return found == lines.end() || found->second.size() != 1 ? nullptr : &found->second.front();
}

// A save of an older format holds fields whose meaning has changed since:
// it is refused, never read wrong.
bool CheckVersion(const Lines& lines, std::string& reason) {
  const std::string* version = SingleValue(lines, kVersionKey);
  if (version == nullptr) return Refuse(reason, "it names no format");
  const std::string current = std::to_string(kMachineTextVersion);
  if (*version == current) return true;
  double number = 0;
  if (ReadNumber(*version, FieldType::Int32, number) && number >= kOldestMachineTextVersion &&
      number < kMachineTextVersion) {
    return Refuse(reason,
                  "format " + *version + " is an older format: only format " + current + " loads");
  }
  return Refuse(reason, "format " + *version + " is not format " + current);
}

// The first saves of this format drew the console's own picture a line at a
// time: their list of picture changes has no dots, no palette writes and
// no palette at the frame's start, and says of each change only whether it
// set v. Such a save still loads: each change comes at the end of its line
// (where the line walk took it), sets v or not as it said, writes no
// palette entry, and the palette at the frame's start is the one in the
// saved picture memory (which the loader takes once the store is back).
constexpr const char* kEarlierSetsV = "picture.changeSetsV";
constexpr const char* kChangeDot = "picture.changeDot";

bool EarlierLayout(const Lines& lines) {
  return lines.count(kEarlierSetsV) != 0 && lines.count(kChangeDot) == 0;
}

bool ReadField(const MachineField& field, const std::vector<std::string>& words,
               std::vector<uint8_t>& bytes, std::string& reason) {
  if (static_cast<int32_t>(words.size()) != field.count) {
    return Refuse(reason, field.name + " needs " + std::to_string(field.count) +
                              (field.count == 1 ? " value" : " values"));
  }
  for (const std::string& word : words) {
    double value = 0;
    if (!ReadNumber(word, field.type, value)) {
      return Refuse(reason, field.name + " " + word + " is not a number");
    }
    if (value < field.range.low || value > field.range.high) {
      return Refuse(reason, field.name + " " + word + " is out of range " + RangeText(field.range));
    }
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(TypeBytes(field.type)));
    PutValue(field.type, value, bytes.data() + at);
  }
  return true;
}

}  // namespace

std::string MachineText(const std::string& cartridgeHash) {
  const MachineRecord record = CopyMachineOut();
  std::string text;
  text += std::string(kVersionKey) + " " + std::to_string(kMachineTextVersion) + "\n";
  text += std::string(kHashKey) + " " + cartridgeHash + "\n";
  text += std::string(kFrameKey) + " " + std::to_string(cpu.frameCount) + "\n";
  if (trueConsole) text += std::string(kMachineKey) + " " + kConsoleMachine + "\n";
  size_t offset = 0;
  for (const MachineField& field : MachineFields()) {
    text += field.name;
    const int32_t size = TypeBytes(field.type);
    for (int32_t k = 0; k < field.count; ++k) {
      text += " " + ValueText(field.type, record.bytes.data() + offset);
      offset += static_cast<size_t>(size);
    }
    text += "\n";
  }
  text += std::string(kShownPageKey) + " " + std::to_string(record.shownPage) + "\n";
  return text;
}

// The old flag is checked as the field it was (a flag a change, named as
// the file names it) before it becomes the kind.
bool FillEarlierLayout(Lines& lines, std::string& reason) {
  const MachineField flag{kEarlierSetsV, FieldType::Bool, nullptr, kMaxPictureChanges, {0, 1}};
  std::vector<uint8_t> checked;
  if (!ReadField(flag, lines[kEarlierSetsV], checked, reason)) return false;
  const size_t count = lines[kEarlierSetsV].size();
  // PictureChangeKind: Registers 0, SetsV 1, as the old flag's 0 and 1.
  lines["picture.changeKind"] = std::move(lines[kEarlierSetsV]);
  lines.erase(kEarlierSetsV);
  lines.emplace(kChangeDot, std::vector<std::string>(count, std::to_string(kLastPictureDot)));
  lines.emplace("picture.changePalette",
                std::vector<std::string>(count, std::to_string(kNoPaletteWrite)));
  lines.emplace("picture.startPalette", std::vector<std::string>(kPaletteEntries, "0"));
  return true;
}

bool ParseMachineText(const std::string& text, const std::string& cartridgeHash,
                      MachineRecord& record, std::string& reason, RefusalKind* kind,
                      bool* earlierLayout) {
  if (kind != nullptr) *kind = RefusalKind::Other;
  Lines lines;
  if (!CheckCharacters(text, reason) || !ReadLines(text, lines, reason) ||
      !CheckVersion(lines, reason)) {
    return false;
  }
  const std::string* hash = SingleValue(lines, kHashKey);
  if (hash == nullptr || *hash != cartridgeHash) {
    if (kind != nullptr) *kind = RefusalKind::AnotherCartridge;
    return Refuse(reason, kAnotherCartridge);
  }
  const std::string* machine = SingleValue(lines, kMachineKey);
  const bool fromConsole = machine != nullptr && *machine == kConsoleMachine;
  if (machine != nullptr && !fromConsole) {
    return Refuse(reason, "machine " + *machine + " is unknown");
  }
  if (fromConsole && !trueConsole) return Refuse(reason, "it was made with --true-console");
  if (!fromConsole && trueConsole) return Refuse(reason, "it was made without --true-console");
  lines.erase(kMachineKey);
  lines.erase(kVersionKey);
  lines.erase(kHashKey);
  lines.erase(kFrameKey);  // the frame count is cpu.frameCount's, for people reading

  const bool earlier = EarlierLayout(lines);
  if (earlier && fromConsole) {
    return Refuse(reason,
                  "it was made by an earlier --true-console, whose frame was not yet the "
                  "console's");
  }
  if (earlier && !FillEarlierLayout(lines, reason)) return false;
  if (earlierLayout != nullptr) *earlierLayout = earlier;

  MachineRecord read{};
  for (const MachineField& field : MachineFields()) {
    const auto found = lines.find(field.name);
    if (found == lines.end()) return Refuse(reason, "there is no " + field.name);
    if (!ReadField(field, found->second, read.bytes, reason)) return false;
    lines.erase(found);
  }
  const std::string* page = SingleValue(lines, kShownPageKey);
  double pageValue = 0;
  if (page == nullptr || !ReadNumber(*page, FieldType::UInt8, pageValue) || pageValue < 0 ||
      pageValue > 255) {
    return Refuse(reason, std::string(kShownPageKey) + " needs a value from 0 to 255");
  }
  lines.erase(kShownPageKey);
  read.shownPage = static_cast<uint8_t>(pageValue);
  if (!lines.empty()) return Refuse(reason, "there is no field " + lines.begin()->first);
  record = std::move(read);
  return true;
}

}  // namespace quazmir
