#include "program/saves/saved_machine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/files/whole_folders.h"
#include "platform/host/host_folders.h"
#include "platform/host/machine_requests.h"
#include "platform/host/program_end.h"
#include "platform/vga/display.h"
#include "program/cartridge/cartridge_loader.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "program/run/wait_loop.h"

namespace quazmir {

namespace {

constexpr size_t kFolderHashDigits = 8;
constexpr const char* kSavesName = "saves";
// MACHINE.TXT and BATTERY.SAV are far smaller; anything above this is no
// save of ours and is refused before it is read.
constexpr ReadSize kTextFileSize{1 << 20, -1};

// A save holds a copy of each store file under the store file's own name.
using StoreCopy = StoreFileName;
constexpr auto& kStoreCopies = kStoreFiles;

// The lines before the fields.
constexpr const char* kVersionKey = "format";
constexpr const char* kHashKey = "cartridge";
constexpr const char* kFrameKey = "frame";
constexpr const char* kShownPageKey = "display.shownPage";
// Only the console's machine writes this line; a save without it is the
// designed machine's.
constexpr const char* kMachineKey = "machine";
constexpr const char* kConsoleMachine = "console";

using Range = FieldRange;

Range RangeOf(const MachineField& field) { return field.range; }

// One value of a field in place, as text.
std::string ValueText(FieldType type, const uint8_t* at) {
  switch (type) {
    case FieldType::Bool: {
      bool value = false;
      std::memcpy(&value, at, sizeof value);
      return value ? "1" : "0";
    }
    case FieldType::UInt8:
      return std::to_string(*at);
    case FieldType::Int16: {
      int16_t value = 0;
      std::memcpy(&value, at, sizeof value);
      return std::to_string(value);
    }
    case FieldType::UInt16: {
      uint16_t value = 0;
      std::memcpy(&value, at, sizeof value);
      return std::to_string(value);
    }
    case FieldType::Int32: {
      int32_t value = 0;
      std::memcpy(&value, at, sizeof value);
      return std::to_string(value);
    }
    case FieldType::Double: {
      double value = 0;
      std::memcpy(&value, at, sizeof value);
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", value);
      return text;
    }
  }
  return "";
}

// Puts a value read from text into place; the range has been checked.
void PutValue(FieldType type, double value, uint8_t* at) {
  switch (type) {
    case FieldType::Bool: {
      const bool flag = value != 0;
      std::memcpy(at, &flag, sizeof flag);
      break;
    }
    case FieldType::UInt8:
      *at = static_cast<uint8_t>(value);
      break;
    case FieldType::Int16: {
      const auto number = static_cast<int16_t>(value);
      std::memcpy(at, &number, sizeof number);
      break;
    }
    case FieldType::UInt16: {
      const auto number = static_cast<uint16_t>(value);
      std::memcpy(at, &number, sizeof number);
      break;
    }
    case FieldType::Int32: {
      const auto number = static_cast<int32_t>(value);
      std::memcpy(at, &number, sizeof number);
      break;
    }
    case FieldType::Double:
      std::memcpy(at, &value, sizeof value);
      break;
  }
}

int32_t TypeBytes(FieldType type) {
  const MachineField one{"", type, nullptr, 1, TypeRange(type)};
  return FieldBytes(one);
}

// A number as written: a whole number for every type but Double.
bool ReadNumber(const std::string& word, FieldType type, double& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  if (type == FieldType::Double) {
    value = std::strtod(word.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(value);
  }
  const long long whole = std::strtoll(word.c_str(), &end, 10);
  value = static_cast<double>(whole);
  return *end == '\0' && errno == 0;
}

std::string RangeText(const Range& range) {
  std::ostringstream text;
  text.precision(17);
  text << "(" << range.low << " to " << range.high << ")";
  return text.str();
}

std::string SlotName(int32_t slot) { return "slot" + std::to_string(slot); }

// <cartridge>-<8 hex digits of its hash>
std::string CartridgeFolderName() {
  return cartridgeName + "-" + CartridgeHash().substr(0, kFolderHashDigits);
}

bool Refuse(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The current contents of a store file, through the descriptor the store
// holds open (never by its name, which may lead elsewhere by now), so the
// copy adds nothing to the store's counted accesses.
bool ReadStoreCopy(const StoreCopy& copy, std::vector<uint8_t>& bytes, std::string& reason) {
  if (CopyOutFile(static_cast<int16_t>(copy.file), bytes, reason)) return true;
  reason = std::string(copy.name) + ": " + reason;
  return false;
}

// What a save's folder may hold, and the line a save's MACHINE.TXT begins
// with: a folder of anything else is never replaced or removed.
const FolderKind& SaveKind() {
  static const FolderKind kind = [] {
    FolderKind made{"a saved machine", {}, kMachineTextName, [](std::string_view line) {
                      const std::string_view key = std::string_view(kVersionKey);
                      if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key ||
                          line[key.size()] != ' ') {
                        return false;
                      }
                      const std::string_view number = line.substr(key.size() + 1);
                      return number.find_first_not_of("0123456789") == std::string_view::npos;
                    }};
    for (const StoreCopy& copy : kStoreCopies) made.names.push_back(copy.name);
    for (const char* name : {kBatteryName, kMachineTextName, kPictureName}) {
      made.names.push_back(name);
    }
    return made;
  }();
  return kind;
}

// The slot's folders, each level opened below the one above and never
// through a link: saves, the cartridge's folder, then the slot's name in
// it. A save makes the levels that are missing.
OwnFolder CartridgeFolder(bool make, std::string& reason) {
  const OwnFolder saves = OpenFolderBelow(DataFolder(), kSavesName, make, reason);
  if (!saves.valid()) return OwnFolder();
  return saves.Enter(CartridgeFolderName(), make, reason);
}

// The slot's name in messages: "slot 3", or the folder as given.
std::string PlaceName(const MachineRequest& request) {
  return request.slot > 0 ? "slot " + std::to_string(request.slot) : request.folder;
}

std::string Failure(const std::string& message) {
  WriteErrorLine(message);
  return message;
}

constexpr const char* kAnotherCartridge = "it is from another cartridge";

// The shown picture at half its size, every second pixel of every second
// row: the console picture's 320 by 240.
ShownPicture HalfPicture(const ShownPicture& full) {
  ShownPicture half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.rgb.reserve(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 3);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const size_t at = (static_cast<size_t>(2 * y) * static_cast<size_t>(full.width) +
                         static_cast<size_t>(2 * x)) *
                        3;
      half.rgb.insert(half.rgb.end(), full.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                      full.rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
  }
  return half;
}

bool SaveMachineInto(const OwnFolder& parent, const std::string& name, std::string& reason);
bool LoadMachineFrom(const OwnFolder& parent, const std::string& name, std::string& reason);

std::string CarryOut(const MachineRequest& request) {
  if (request.action == MachineAction::Reset) {
    ResetConsole();
    return "reset";
  }
  const std::string place = PlaceName(request);
  if (CartridgeHash().empty()) return Failure("cannot read the cartridge " + cartridgePath);
  const bool save = request.action == MachineAction::Save;
  std::string reason;
  std::string name;
  // The slots' own folders are made here and never taken through a link:
  // each level is opened below the one above, so a link in the way is
  // refused before a folder appears at its target, and one swapped in
  // after the open leads nowhere.
  const OwnFolder parent =
      request.slot > 0 ? CartridgeFolder(save, reason) : OpenParent(request.folder, name, reason);
  if (request.slot > 0) name = SlotName(request.slot);
  if (!parent.valid() && request.slot > 0 && !save && reason.starts_with("there is no ")) {
    return Failure(place + " is empty");
  }
  const std::string verb = save ? "save to " : "load ";
  if (!parent.valid()) return Failure("cannot " + verb + place + ": " + reason);
  if (save) {
    if (SaveMachineInto(parent, name, reason)) return "saved to " + place;
    return Failure("cannot save to " + place + ": " + reason);
  }
  if (!parent.Settle(name, SaveKind(), reason))
    return Failure("cannot load " + place + ": " + reason);
  if (request.slot > 0 && !parent.Has(name)) return Failure(place + " is empty");
  if (LoadMachineFrom(parent, name, reason)) return "loaded " + place;
  if (request.slot > 0 && reason == std::string(kMachineTextName) + ": " + kAnotherCartridge) {
    return Failure(place + " is from another cartridge");
  }
  return Failure("cannot load " + place + ": " + reason);
}

}  // namespace

std::string CartridgeHash() { return loadedCartridgeHash; }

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

bool ParseMachineText(const std::string& text, const std::string& cartridgeHash,
                      MachineRecord& record, std::string& reason) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Split(line);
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
  const auto single = [&lines](const char* key) -> const std::string* {
    const auto found = lines.find(key);
    return found == lines.end() || found->second.size() != 1 ? nullptr : &found->second.front();
  };
  const std::string* version = single(kVersionKey);
  if (version == nullptr) return Refuse(reason, "it names no format");
  if (*version != std::to_string(kMachineTextVersion)) {
    return Refuse(reason,
                  "format " + *version + " is not format " + std::to_string(kMachineTextVersion));
  }
  const std::string* hash = single(kHashKey);
  if (hash == nullptr || *hash != cartridgeHash) return Refuse(reason, kAnotherCartridge);
  const std::string* machine = single(kMachineKey);
  const bool fromConsole = machine != nullptr && *machine == kConsoleMachine;
  if (machine != nullptr && !fromConsole)
    return Refuse(reason, "machine " + *machine + " is unknown");
  if (fromConsole && !trueConsole) return Refuse(reason, "it was made with --true-console");
  if (!fromConsole && trueConsole) return Refuse(reason, "it was made without --true-console");
  lines.erase(kVersionKey);
  lines.erase(kHashKey);
  lines.erase(kMachineKey);
  lines.erase(kFrameKey);  // the frame count is cpu.frameCount's, for people reading

  MachineRecord read{};
  for (const MachineField& field : MachineFields()) {
    const auto found = lines.find(field.name);
    if (found == lines.end()) return Refuse(reason, "there is no " + field.name);
    const std::vector<std::string>& words = found->second;
    if (static_cast<int32_t>(words.size()) != field.count) {
      return Refuse(reason, field.name + " needs " + std::to_string(field.count) +
                                (field.count == 1 ? " value" : " values"));
    }
    const Range range = RangeOf(field);
    for (const std::string& word : words) {
      double value = 0;
      if (!ReadNumber(word, field.type, value)) {
        return Refuse(reason, field.name + " " + word + " is not a number");
      }
      if (value < range.low || value > range.high) {
        return Refuse(reason, field.name + " " + word + " is out of range " + RangeText(range));
      }
      const size_t at = read.bytes.size();
      read.bytes.resize(at + static_cast<size_t>(TypeBytes(field.type)));
      PutValue(field.type, value, read.bytes.data() + at);
    }
    lines.erase(found);
  }
  const std::string* page = single(kShownPageKey);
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

namespace {

bool SaveMachineInto(const OwnFolder& parent, const std::string& name, std::string& reason) {
  const std::string hash = CartridgeHash();
  if (hash.empty()) return Refuse(reason, "the cartridge cannot be read");
  std::vector<FolderFile> files;
  for (const StoreCopy& copy : kStoreCopies) {
    FolderFile file{copy.name, {}};
    if (!ReadStoreCopy(copy, file.bytes, reason)) return false;
    files.push_back(std::move(file));
  }
  // The battery file as the running game sees it: the open store file.
  if (board.batteryFile) {
    FolderFile file{kBatteryName, std::vector<uint8_t>(static_cast<size_t>(board.workRamSize))};
    ReadStore(StoreFile::BatteryRam, 0, file.bytes);
    files.push_back(std::move(file));
  }
  const std::string text = MachineText(hash);
  files.push_back({kMachineTextName, std::vector<uint8_t>(text.begin(), text.end())});
  files.push_back({kPictureName, EncodePng(HalfPicture(CaptureShownPicture()), PngEffort::Fast)});
  return parent.WriteWhole(name, files, SaveKind(), reason);
}

// Whether a checked MACHINE.TXT gives board.batteryFile as 1.
bool SavedWithBatteryFile(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    int value = 0;
    if (words >> name && name == "board.batteryFile" && words >> value) return value == 1;
  }
  return false;
}

bool LoadMachineFrom(const OwnFolder& parent, const std::string& name, std::string& reason) {
  // Every file is read from the one folder opened here.
  const OwnFolder folder = parent.Enter(name, false, reason);
  if (!folder.valid()) return false;
  std::vector<uint8_t> textBytes;
  if (!folder.ReadFile(kMachineTextName, textBytes, reason, kTextFileSize)) return false;
  MachineRecord record{};
  const std::string text(textBytes.begin(), textBytes.end());
  if (!ParseMachineText(text, CartridgeHash(), record, reason)) {
    reason = std::string(kMachineTextName) + ": " + reason;
    return false;
  }
  // A save whose work RAM is a battery file loads only into a run that
  // has that file open: its bytes go back into it, and it is flushed.
  std::vector<uint8_t> batteryBytes;
  if (SavedWithBatteryFile(text)) {
    if (!board.batteryFile) {
      return Refuse(reason,
                    "the save's work RAM is the cartridge's battery file, and none is open");
    }
    if (!folder.ReadFile(kBatteryName, batteryBytes, reason, kTextFileSize)) return false;
    if (batteryBytes.size() != static_cast<size_t>(board.workRamSize)) {
      return Refuse(reason, std::string(kBatteryName) + " holds " +
                                std::to_string(batteryBytes.size()) + " bytes, not " +
                                std::to_string(board.workRamSize));
    }
  }
  std::vector<std::vector<uint8_t>> copies;
  for (const StoreCopy& copy : kStoreCopies) {
    std::vector<uint8_t> saved;
    // Each copy must be exactly the running file's size.
    const ReadSize size{INT64_MAX, FileLength(static_cast<int16_t>(copy.file))};
    if (!folder.ReadFile(copy.name, saved, reason, size)) return false;
    copies.push_back(std::move(saved));
  }
  const auto fileBytes = [&copies](int16_t handle) -> int64_t {
    for (size_t k = 0; k < copies.size(); ++k) {
      if (static_cast<int16_t>(kStoreCopies[k].file) == handle) {
        return static_cast<int64_t>(copies[k].size());
      }
    }
    // The battery file, when this run has it open as its work RAM.
    if (handle == static_cast<int16_t>(StoreFile::BatteryRam) && board.batteryFile) {
      return board.workRamSize;
    }
    return -1;
  };
  if (const std::string problem = MachineRecordProblem(record, fileBytes); !problem.empty()) {
    return Refuse(reason, std::string(kMachineTextName) + ": " + problem);
  }
  for (size_t k = 0; k < copies.size(); ++k) {
    WriteStoreAt(StoreSpot{kStoreCopies[k].file, 0}, copies[k]);
  }
  if (!batteryBytes.empty()) {
    WriteStoreAt(StoreSpot{StoreFile::BatteryRam, 0}, batteryBytes);
    SyncFile(static_cast<int16_t>(StoreFile::BatteryRam));
  }
  // The clock reading of the frame's start is the host's, not the
  // console's: the running one stays, so the next frame's rate is measured
  // from this frame end.
  const double frameStartTime = cpu.frameStartTime;
  CopyMachineIn(record);
  cpu.frameStartTime = frameStartTime;
  // A waiting loop watched before the load is not the loaded machine's.
  waitLoopWatch.armed = false;
  return true;
}

}  // namespace

bool SaveMachine(const std::string& folder, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(folder, name, reason);
  return parent.valid() && SaveMachineInto(parent, name, reason);
}

bool LoadMachine(const std::string& folder, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(folder, name, reason);
  return parent.valid() && parent.Settle(name, SaveKind(), reason) &&
         LoadMachineFrom(parent, name, reason);
}

void ResetConsole() {
  ppu = PpuState{};
  const bool listening = sound.listening;
  ResetSoundUnit();
  sound.listening = listening;
  PowerOnBoardRegisters();
  ResetProcessor();
  waitLoopWatch.armed = false;
}

std::string SlotFolder(int32_t slot, const std::string& cartridgeHash) {
  return DataFolder() + "/" + kSavesName + "/" + cartridgeName + "-" +
         cartridgeHash.substr(0, kFolderHashDigits) + "/" + SlotName(slot);
}

const FolderKind& SavedMachineKind() { return SaveKind(); }

void SettleSlots() {
  if (CartridgeHash().empty()) return;
  // Nothing is settled through a link, nor where there are no slots; a
  // slot that holds what no save writes is left for its save or load to
  // name.
  std::string reason;
  const OwnFolder folder = CartridgeFolder(false, reason);
  if (!folder.valid()) return;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot)
    folder.Settle(SlotName(slot), SaveKind(), reason);
}

void InstallSavedMachines() { InstallMachineRequestHandler(CarryOut); }

}  // namespace quazmir
