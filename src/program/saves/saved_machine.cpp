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
#include "machine/cpu/cpu_state.h"
#include "machine/picture/picture_hint.h"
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
#include "program/picture_choice.h"
#include "program/program_state.h"
#include "program/run/frame_step.h"
#include "program/run/rewind.h"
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

std::string SlotName(int32_t slot) { return "slot" + std::to_string(slot); }

bool Refuse(std::string& reason, const std::string& text) {
  reason = text;
  return false;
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
  return saves.Enter(CartridgeKey(CartridgeHash()), make, reason);
}

// The slot's name in messages: "slot 3", or the folder as given.
std::string PlaceName(const MachineRequest& request) {
  return request.slot > 0 ? "slot " + std::to_string(request.slot) : request.folder;
}

std::string Failure(const std::string& message) {
  WriteErrorLine(message);
  return message;
}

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
  if (request.action == MachineAction::ConsolePicture) return SwitchPicture(true);
  if (request.action == MachineAction::DesignedPicture) return SwitchPicture(false);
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
  // A waiting loop watched before the load is not the loaded machine's,
  // nor is the rewind's past.
  waitLoopWatch.armed = false;
  ForgetPictureHintPalette();
  ClearRewind();
  ShowMachinePicture();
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
  ClearRewind();
}

std::string CartridgeKey(const std::string& cartridgeHash) {
  return cartridgeName + "-" + cartridgeHash.substr(0, kFolderHashDigits);
}

std::string SlotFolder(int32_t slot, const std::string& cartridgeHash) {
  return DataFolder() + "/" + kSavesName + "/" + CartridgeKey(cartridgeHash) + "/" + SlotName(slot);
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
