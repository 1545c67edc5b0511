// Saving the running machine into a folder and loading it back: the store
// files' copies, the battery memory, MACHINE.TXT and the picture, all of a
// load checked before any of it reaches the machine.
#include "program/saves/saved_machine.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/picture_hint.h"
#include "machine/picture/true_picture.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/files/whole_folders.h"
#include "platform/vga/display.h"
#include "program/program_state.h"
#include "program/run/frame_step.h"
#include "program/run/rewind.h"
#include "program/run/wait_loop.h"
#include "program/saves/saves_parts.h"

namespace quazmir {

namespace {

// MACHINE.TXT and BATTERY.SAV are far smaller; anything above this is no
// save of ours and is refused before it is read.
constexpr ReadSize kTextFileSize{1 << 20, -1};

// The result is false every time, so a failed check can give its reason and leave in one return
// statement.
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

// Whether a checked MACHINE.TXT gives board.batteryFile as 1.
bool SavedWithBatteryFile(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // The flag is looked up in the text because the record holds packed bytes without names. The
  // text has passed ParseMachineText, so the name cannot appear twice and the first match decides.
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    int value = 0;
    if (words >> name && name == "board.batteryFile" && words >> value) return value == 1;
  }
  return false;
}

}  // namespace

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
  return parent.WriteWhole(name, files, SavedMachineKind(), reason);
}

bool LoadMachineFrom(const OwnFolder& parent, const std::string& name, std::string& reason,
                     RefusalKind* kind) {
  // Every file is read from the one folder opened here.
  const OwnFolder folder = parent.Enter(name, false, reason);
  if (!folder.valid()) return false;
  std::vector<uint8_t> textBytes;
  if (!folder.ReadFile(kMachineTextName, textBytes, reason, kTextFileSize)) return false;
  MachineRecord record{};
  const std::string text(textBytes.begin(), textBytes.end());
  bool earlierLayout = false;
  if (!ParseMachineText(text, CartridgeHash(), record, reason, kind, &earlierLayout)) {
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
  if (earlierLayout) TakeStartPalette();
  cpu.frameStartTime = frameStartTime;
  // A waiting loop watched before the load is not the loaded machine's,
  // nor is the rewind's past.
  waitLoopWatch.armed = false;
  ForgetPictureHintPalette();
  ClearRewind();
  ShowMachinePicture();
  return true;
}

bool SaveMachine(const std::string& folder, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(folder, name, reason);
  return parent.valid() && SaveMachineInto(parent, name, reason);
}

bool LoadMachine(const std::string& folder, std::string& reason) {
  std::string name;
  const OwnFolder parent = OpenParent(folder, name, reason);
  return parent.valid() && parent.Settle(name, SavedMachineKind(), reason) &&
         LoadMachineFrom(parent, name, reason);
}

}  // namespace quazmir
