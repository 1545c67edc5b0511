// Whole runs of the program with one file operation made to fail: the
// scenarios, a first run that only counts the operations, the choice of
// where to inject, and the checks that hold after every run. Used by the
// fault-injection table of the test suite and by the long fault sweep.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "program/error_recovery.h"
#include "support/program/program_fixture.h"

namespace quazmir::test {

// Which cartridge GAME.NES holds.
enum class Image {
  Bank16,   // one 16 KB bank: stores into work RAM in a loop
  Bank32,   // the same code in two banks
  Scene,    // tests/roms/video_scene: picture memory, sprites, the interrupt
  Battery,  // 32 KB on MMC1 with a battery: two stores into work RAM, so GAME.SAV
};

struct Scenario {
  const char* name;
  const char* storedDirectory;  // what C:\QUAZMIR.DAT names, nullptr: no data file
  Image image;
  const char* script;  // ends by the program's own way out, never by `stop`
  // The table injects only from the cartridge file's close on: what comes
  // before it is the same as in the loading scenarios.
  bool onlyTheGame;
};

inline const Scenario kScenarios[] = {
    {"FirstStart", nullptr, Image::Bank16,
     "type c:\\quazmir\nkey ENTER\ntype GAME.NES\nkey ENTER\nkey ESC\nkey SPACE\n", false},
    {"StartWithSetUp", "C:\\QUAZMIR", Image::Bank32,
     "type GAME.NES\nkey ENTER\nkey ESC\nkey SPACE\n", false},
    // The stored directory has gone: one prompt, whose answer is tried.
    {"StartInAMovedDirectory", "C:\\GONE", Image::Bank32,
     "type c:\\quazmir\nkey ENTER\ntype GAME.NES\nkey ENTER\nkey ESC\nkey SPACE\n", false},
    {"Load16KB", "C:\\QUAZMIR", Image::Bank16,
     "type GAME.NES\nkey ENTER\nkey ENTER\npolls 2\nkey ESC\nkey SPACE\n", false},
    {"Load32KB", "C:\\QUAZMIR", Image::Bank32,
     "type GAME.NES\nkey ENTER\nkey F2\npolls 2\nkey ESC\nkey SPACE\n", false},
    {"Play60Frames", "C:\\QUAZMIR", Image::Scene,
     "type GAME.NES\nkey ENTER\nkey ENTER\npolls 60\nkey ESC\nkey SPACE\n", true},
    // The battery file made, filled, written by the game and flushed.
    {"PlayWithBatteryFile", "C:\\QUAZMIR", Image::Battery,
     "type GAME.NES\nkey ENTER\nkey F2\npolls 3\nkey ESC\nkey SPACE\n", false},
    // Steps, a watched byte, the rest of a frame, the console and back, and
    // Esc in the debugger.
    {"Debugger", "C:\\QUAZMIR", Image::Scene,
     "type GAME.NES\nkey ENTER\nkey F1\nkey SPACE SPACE\nkey F4 c 0 0 1 0 ENTER\nkey F2\n"
     "key F1\npolls 2\nkey F1\nkey SPACE\nkey ESC\nkey SPACE\n",
     true},
};

inline const Scenario& ScenarioNamed(const std::string& name) {
  for (const Scenario& scenario : kScenarios) {
    if (name == scenario.name) return scenario;
  }
  ADD_FAILURE() << "no scenario " << name;
  return kScenarios[0];
}

// The kinds of operation by the words of the program's messages.
inline std::string KindName(FileOperation operation) {
  return std::string(FileOperationVerb(operation));
}

constexpr int kKinds = static_cast<int>(FileOperation::Other) + 1;

inline std::string Describe(const FileFault& fault) {
  return std::string(KindName(fault.operation)) + " #" + std::to_string(fault.nth) +
         " fails with " + std::to_string(fault.code) +
         (fault.span == FaultSpan::UntilCleared ? " and so does everything after it" : "");
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

inline bool IsBatteryName(const std::string& name) {
  return SameIgnoringCase(FileNamePart(name), "GAME.SAV");
}

inline bool IsScratchName(const std::string& name) {
  for (const char* scratch : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
    if (SameIgnoringCase(FileNamePart(name), scratch)) return true;
  }
  return false;
}

constexpr const char* kDataFile = "C:\\QUAZMIR.DAT";
constexpr const char* kCartridge = "C:\\QUAZMIR\\GAME.NES";

// Where an operation stands in a run: its kind, the file, the count of
// bytes, and which opening of the file it belongs to. The reads of the
// glyphs of one font are one place; so are the instruction fetches.
using PlaceKey = std::tuple<FileOperation, std::string, size_t, int>;

struct Place {
  std::vector<int32_t> nths;  // of its kind, in the order they came
  bool settingUp;             // the set-up was under way at the first of them
  bool inTheGame;             // the first came after the cartridge file's close
};

// The counting run: every operation by its place.
struct Baseline {
  int status = -1;
  std::string errors;
  int64_t total = 0;
  int32_t counts[kKinds] = {};
  std::map<PlaceKey, Place> places;
};

// What the run that injected saw of its fault.
struct Fired {
  bool fired = false;
  FileOperation operation = FileOperation::Other;
  std::string name;
  int16_t code = 0;
  RecoveryState when{};
};

struct Outcome {
  int status = -1;
  std::string errors;
  Fired fired;
  // The operations after the first failure, up to a few dozen.
  std::vector<std::pair<FileOperation, std::string>> after;
  std::map<std::string, int16_t> failedDeletions;  // full names, with the code
  bool runaway = false;                            // stopped for running far too long
  bool diskDied = false;                           // every operation after the first failed too
  std::map<std::string, Bytes> before;             // the files of drive C, by DOS name
  std::map<std::string, Bytes> files;              // and after the run
};

// The design's answer to one failure, as the error recovery's table and
// the mends to it decide.
enum class Road { Ends, AsksForTheDirectory, GoesOn };

inline Road ExpectedRoad(const Fired& fired) {
  const RecoveryState& when = fired.when;
  const int16_t code = fired.code;
  // The end's clean-up passes over whatever fails, so every file that can
  // go does.
  if (when.cleaningUp) return Road::GoesOn;
  // Without its data file the program has nowhere to keep its directory:
  // failing to open, read or write it during the set-up ends the program.
  if (when.openingDataFile || (when.settingUp && fired.name == kDataFile)) return Road::Ends;
  // A font file that is not there is a missing font.
  if (when.checkingFont && code == kErrorFileNotFound) return Road::AsksForTheDirectory;
  // A battery file that cannot be opened or filled is left alone; one that
  // loses the game's writes later ends the game, as a scratch file does.
  if (when.openingBatteryFile) return Road::GoesOn;
  if (IsBatteryName(fired.name) && fired.operation == FileOperation::Sync) return Road::Ends;
  // A scratch file that cannot be made, or a write to one that is lost.
  if (IsScratchName(fired.name) || IsBatteryName(fired.name)) {
    if (fired.operation == FileOperation::Open || fired.operation == FileOperation::Create) {
      return Road::Ends;
    }
    if (fired.operation == FileOperation::Write &&
        (code == kErrorDiskFull || code == kErrorDeviceIo || code == kErrorAccess)) {
      return Road::Ends;
    }
  }
  // The loader refuses a cartridge it cannot open, whatever the reason.
  if (when.openingCartridge) return Road::Ends;
  switch (code) {
    case kErrorBadFileName:
    case kErrorFileNotFound:
      return Road::Ends;
    case kErrorAccess:
      return when.settingUp && fired.name != kDataFile ? Road::AsksForTheDirectory : Road::Ends;
    case kErrorPathNotFound:
      return when.settingUp ? Road::AsksForTheDirectory : Road::Ends;
    default:
      return Road::GoesOn;
  }
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The ways each run is started, counted and checked.
class FaultRunTest : public ProgramTest {
 protected:
  struct Runaway {};

  // The cartridge images, made once.
  static Bytes Image16Or32(uint8_t banks) {
    constexpr int kBank = 16384;
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, banks, 1};
    Bytes image(16 + banks * kBank + 8192, 0);
    std::copy(std::begin(header), std::end(header), image.begin());
    // LDA #$42, STA $10, INC $11, JMP $8004
    const Bytes code = {0xA9, 0x42, 0x85, 0x10, 0xE6, 0x11, 0x4C, 0x04, 0x80};
    std::copy(code.begin(), code.end(), image.begin() + 16);
    for (int vector = banks * kBank - 6; vector < banks * kBank; vector += 2) {
      image[16 + vector + 1] = 0x80;
    }
    return image;
  }

  // The 32 KB image on MMC1 (mapper 1, battery), whose power-on banks are
  // the two in order: two stores into work RAM, then a loop of its own.
  static Bytes BatteryImage() {
    Bytes image = Image16Or32(2);
    image[6] = 0x12;
    // LDA #$42, STA $6000, INC $6001, JMP $8008
    const Bytes code = {0xA9, 0x42, 0x8D, 0x00, 0x60, 0xEE, 0x01, 0x60, 0x4C, 0x08, 0x80};
    std::copy(code.begin(), code.end(), image.begin() + 16);
    return image;
  }

  Bytes CartridgeImage(Image image) {
    switch (image) {
      case Image::Bank16:
        return Image16Or32(1);
      case Image::Bank32:
        return Image16Or32(2);
      case Image::Battery:
        return BatteryImage();
      case Image::Scene:
        break;
    }
    return ReadHostFile(RomPath("video_scene"));
  }

  // Drive C as the scenario starts from.
  void PrepareDrive(const Scenario& scenario) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(driveC_)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
    InstallCompanion("QUAZMIR");
    if (scenario.storedDirectory != nullptr) WriteDataFile(scenario.storedDirectory);
    if (cartridge_.empty()) cartridge_ = CartridgeImage(scenario.image);
    WriteFile("QUAZMIR/GAME.NES", cartridge_);
  }

  // Every file of drive C by its DOS name, with its bytes.
  std::map<std::string, Bytes> DriveFiles() {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(driveC_)) {
      if (!entry.is_regular_file()) continue;
      std::string name = std::filesystem::relative(entry.path(), driveC_).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      files["C:\\" + name] = ReadFile(std::filesystem::relative(entry.path(), driveC_).string());
    }
    return files;
  }

  int RunScript(const std::string& script, std::string& errors) {
    testing::internal::CaptureStderr();
    int status = -1;
    try {
      status = Run(script);
    } catch (...) {
      errors = testing::internal::GetCapturedStderr();
      throw;
    }
    errors = testing::internal::GetCapturedStderr();
    return status;
  }

  // The scenario once without a fault, every operation counted by its place.
  Baseline Count(const Scenario& scenario) {
    cartridge_.clear();
    PrepareDrive(scenario);
    Restart();
    Baseline baseline;
    std::map<std::string, int> openings;
    bool inTheGame = false;
    WatchFileOperations([&](const FileOperationNote& note) {
      ++baseline.total;
      ++baseline.counts[static_cast<int>(note.operation)];
      const std::string name(note.name);
      if (note.operation == FileOperation::Open || note.operation == FileOperation::Create) {
        ++openings[name];
      }
      const size_t bytes = note.bytes;
      Place& place = baseline.places[{note.operation, name, bytes, openings[name]}];
      if (place.nths.empty()) {
        place.settingUp = recovery.settingUp;
        place.inTheGame = inTheGame;
      }
      place.nths.push_back(note.nth);
      if (note.operation == FileOperation::Close && name == kCartridge) inTheGame = true;
    });
    baseline.status = RunScript(scenario.script, baseline.errors);
    WatchFileOperations(nullptr);
    return baseline;
  }

  // The scenario with one fault armed.
  Outcome RunWith(const Scenario& scenario, const FileFault& fault, int64_t limit) {
    PrepareDrive(scenario);
    Restart();
    Outcome outcome;
    outcome.before = DriveFiles();
    int64_t operations = 0;
    WatchFileOperations([&](const FileOperationNote& note) {
      if (++operations > limit) throw Runaway{};
      if (outcome.fired.fired) {
        if (outcome.after.size() < 48) outcome.after.emplace_back(note.operation, note.name);
      } else if (note.injected != 0) {
        outcome.fired =
            Fired{true, note.operation, std::string(note.name), note.injected, recovery};
      }
      if (note.injected != 0 && note.operation == FileOperation::Delete) {
        outcome.failedDeletions.emplace(note.name, note.injected);
      }
    });
    ArmFileFault(fault);
    outcome.diskDied = fault.span == FaultSpan::UntilCleared;
    try {
      outcome.status = RunScript(scenario.script, outcome.errors);
    } catch (const Runaway&) {
      outcome.runaway = true;
    }
    WatchFileOperations(nullptr);
    ClearFileFaults();
    outcome.files = DriveFiles();
    return outcome;
  }

  // A new start on what the run left behind: it must reach its first key
  // wait (the title's name field or a prompt) without an error.
  std::string NextStartComplaint() {
    Restart();
    std::string errors;
    const int status = RunScript("stop\n", errors);
    if (status != 0 || !errors.empty()) {
      return "the next start cannot use what this run left: status " + std::to_string(status) +
             ", " + errors;
    }
    return {};
  }

  // Everything wrong with one run, "" when it went as it should.
  std::string Complaints(const Outcome& outcome) {
    std::ostringstream out;
    if (outcome.runaway) {
      out << "ran far longer than the run without the fault: a hang\n";
      return out.str();
    }
    const int status = outcome.status;
    if (status != kStatusOrderlyEnd && status != kStatusAfterError && status != 3) {
      out << "status " << status << "\n";
    }
    if (!outcome.fired.fired) out << "the fault never fired\n";
    const std::vector<std::string> lines = Lines(outcome.errors);
    const auto namesDeletion = [](const std::string& line) {
      return line.find("is left behind") != std::string::npos;
    };
    if (status == kStatusAfterError && (lines.empty() || namesDeletion(lines[0]))) {
      out << "an error end that says nothing of its reason\n";
    }
    // An orderly end may tell of a scratch file left behind, of a battery
    // file the game could not use, and of a header whose failed read named
    // a board that is not built or claimed more than the file holds.
    const auto mayTell = [&namesDeletion](const std::string& line) {
      return namesDeletion(line) ||
             line.find("; the work RAM is kept in NES-RAM.tmp") != std::string::npos ||
             line.find("this cartridge uses mapper") != std::string::npos ||
             line.find("the header claims ") != std::string::npos;
    };
    if (status == kStatusOrderlyEnd && !std::all_of(lines.begin(), lines.end(), mayTell)) {
      out << "an orderly end with other lines on standard error\n";
    }

    const Fired& fired = outcome.fired;
    const std::string mention = "(error " + std::to_string(fired.code) + ": " + fired.name + ")";
    const bool endedByIt = status == kStatusAfterError && !lines.empty() &&
                           lines[0].find(mention) != std::string::npos;
    // Once the disk has died, what the first failure alone would lead to
    // is overtaken by the next.
    if (fired.fired && !outcome.diskDied) {
      switch (ExpectedRoad(fired)) {
        case Road::Ends: {
          if (!endedByIt) out << "should have ended at once, naming " << mention << "\n";
          for (const auto& [operation, name] : outcome.after) {
            // Closing, and deleting the scratch files or an empty font
            // file that the failure left.
            const bool cleanUp =
                operation == FileOperation::Close ||
                (operation == FileOperation::Delete && (IsScratchName(name) || name == fired.name));
            if (!cleanUp) {
              out << "went on after the end: " << KindName(operation) << " " << name << "\n";
              break;
            }
          }
          break;
        }
        case Road::AsksForTheDirectory: {
          const bool asked = outcome.after.empty()
                                 ? status == 3
                                 : outcome.after[0] == std::pair<FileOperation, std::string>(
                                                           FileOperation::Write, kDataFile);
          if (!asked) out << "should have asked for the directory and stored the answer\n";
          break;
        }
        case Road::GoesOn:
          if (endedByIt) out << "should have gone on, but ended: " << lines[0] << "\n";
          break;
      }
    }

    // Drive C: nothing of the user's changed, no scratch file after an
    // end, no other file left unless its deletion is what failed.
    const bool ended = status == kStatusOrderlyEnd || status == kStatusAfterError;
    for (const auto& [name, bytes] : outcome.before) {
      const auto now = outcome.files.find(name);
      if (now == outcome.files.end()) {
        out << "removed " << name << "\n";
      } else if (now->second != bytes && name != kDataFile) {
        out << "changed " << name << "\n";
      }
    }
    for (const auto& [name, bytes] : outcome.files) {
      if (outcome.before.contains(name) || name == kDataFile) continue;
      // The game's save is made on its first start and kept.
      if (IsBatteryName(name)) continue;
      if (IsScratchName(name)) {
        if (!ended) continue;
        // A deletion that fails with "not found" says the file is not
        // there: nothing to tell of.
        const auto failed = outcome.failedDeletions.find(name);
        bool named = failed != outcome.failedDeletions.end() &&
                     (failed->second == kErrorFileNotFound || failed->second == kErrorPathNotFound);
        for (const std::string& line : lines) {
          named = named || (namesDeletion(line) && line.find(name) != std::string::npos);
        }
        if (!named) out << "left " << name << " behind and did not say so\n";
        continue;
      }
      bool deletionFailed = false;
      for (const auto& [failed, code] : outcome.failedDeletions) {
        deletionFailed = deletionFailed || SameIgnoringCase(failed, name);
      }
      if (!deletionFailed) out << "left a new file " << name << "\n";
    }
    const auto dataBefore = outcome.before.find(kDataFile);
    const auto dataAfter = outcome.files.find(kDataFile);
    const bool dataChanged =
        dataAfter != outcome.files.end() &&
        (dataBefore == outcome.before.end() || dataBefore->second != dataAfter->second);
    if (dataChanged) out << NextStartComplaint();
    return out.str();
  }

  Bytes cartridge_;
};

// The failure codes in groups that take one road each: bad names, lost
// data, the resumed ones, access, a missing directory.
inline const std::vector<std::vector<int16_t>> kCodeGroups = {
    {kErrorBadFileName, kErrorFileNotFound},
    {kErrorDeviceIo, kErrorDiskFull},
    {kErrorAlreadyOpen, kErrorPastEnd, kErrorBadPosition},
    {kErrorAccess},
    {kErrorPathNotFound},
};
inline const int16_t kAllCodes[] = {52, 53, 55, 57, 61, 62, 63, 75, 76};

inline bool IsOneOff(FileOperation operation) {
  return operation != FileOperation::Read && operation != FileOperation::Write;
}

// The table's injections: each open, create, close, delete and change of
// directory; the first and the last of each repeated read and write, and
// three more spread over the long runs of memory accesses. Each with a
// code of every group (the later four groups take one road outside the
// set-up, so one of them then), and a disk that dies there.
inline std::vector<FileFault> TableInjections(const Scenario& scenario, const Baseline& baseline) {
  std::set<std::pair<FileOperation, int32_t>> points;
  std::map<std::pair<FileOperation, int32_t>, bool> settingUp;
  for (const auto& [key, place] : baseline.places) {
    if (scenario.onlyTheGame && !place.inTheGame) continue;
    const FileOperation operation = std::get<0>(key);
    std::vector<int32_t> chosen;
    if (IsOneOff(operation)) {
      chosen = place.nths;
    } else {
      const size_t n = place.nths.size();
      chosen = {place.nths.front(), place.nths.back()};
      if (n >= 1000) {
        for (size_t quarter = 1; quarter <= 3; ++quarter)
          chosen.push_back(place.nths[n * quarter / 4]);
      }
    }
    for (int32_t nth : chosen) {
      points.emplace(operation, nth);
      settingUp[{operation, nth}] = place.settingUp;
    }
  }
  std::vector<FileFault> faults;
  size_t turn = 0;
  for (const auto& [operation, nth] : points) {
    const bool allRoads = settingUp[{operation, nth}];
    for (size_t group = 0; group < kCodeGroups.size(); ++group) {
      std::vector<int16_t> codes = kCodeGroups[group];
      if (!allRoads && group == 0) {
        codes.insert(codes.end(), {kErrorAccess, kErrorPathNotFound});
      }
      if (!allRoads && group > 2) continue;
      faults.push_back({operation, nth, codes[turn % codes.size()]});
    }
    faults.push_back(
        {operation, nth, turn % 2 == 0 ? kErrorDeviceIo : kErrorDiskFull, FaultSpan::UntilCleared});
    ++turn;
  }
  return faults;
}

// The sweep's: every single operation, each with one code, the codes taken
// in turn.
inline std::vector<FileFault> SweepInjections(const Baseline& baseline) {
  std::vector<FileFault> faults;
  size_t turn = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int32_t nth = 1; nth <= baseline.counts[kind]; ++nth) {
      faults.push_back(
          {static_cast<FileOperation>(kind), nth, kAllCodes[turn++ % std::size(kAllCodes)]});
    }
  }
  return faults;
}

// The limit of a run's operations, beyond which it is taken as hanging. A
// game that a failed read sent elsewhere may touch memory several times
// per instruction where the run without the fault idled in a loop (a frame
// holds at most some 60,000 accesses), so the bound is wide.
inline int64_t OperationLimit(const Baseline& baseline) { return 20 * baseline.total + 4000000; }

}  // namespace quazmir::test
