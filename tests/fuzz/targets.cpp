#include "fuzz/targets.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "program/cartridge/cartridge_loader.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "program/main_sequence.h"
#include "program/program_hooks.h"
#include "program/program_state.h"
#include "program/run/frame_step.h"
#include "program/run/run_loop.h"
#include "program/saves/saved_machine.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"
#include "toolkit/picture.h"

namespace quazmir::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "quazmir-fuzz-";

// Folders left behind by fuzzing processes that are gone (a crash ends a
// worker without its exit handlers).
void RemoveFoldersOfEndedProcesses(const fs::path& root) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kFolderPrefix)) continue;
    const std::string digits = name.substr(kFolderPrefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
  }
}

// The folder of this process's drives C, removed at exit. It lives on a
// memory-backed file system where the host has one (/dev/shm), so that the
// store files, inputs and fonts never wait for a disk; otherwise in the
// temporary folder.
const fs::path& DriveFolders() {
  static const fs::path folder = [] {
    const std::string name = std::string(kFolderPrefix) + std::to_string(getpid());
    for (const fs::path& root : {fs::path("/dev/shm"), fs::temp_directory_path()}) {
      std::error_code error;
      if (!fs::is_directory(root, error)) continue;
      RemoveFoldersOfEndedProcesses(root);
      const fs::path path = root / name;
      fs::remove_all(path, error);
      if (fs::create_directories(path, error)) {
        std::atexit([] {
          std::error_code ignored;
          fs::remove_all(DriveFolders(), ignored);
        });
        return path;
      }
    }
    throw fs::filesystem_error("no folder for the fuzz drives",
                               std::make_error_code(std::errc::read_only_file_system));
  }();
  return folder;
}

// Each target has a drive C of its own, so that files one leaves behind do
// not change what another reads.
fs::path DriveC(std::string_view target) {
  fs::path path = DriveFolders() / target;
  fs::create_directories(path);
  return path;
}

constexpr uintmax_t kFontFileSize = 4146;
std::error_code ignoredError;

void WriteHostFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A file of drive C that gets each input's bytes. It stays open on the
// host side: each input overwrites it from the start and cuts it to its
// size, so the program sees the same file (and any handle of its own that
// stays open sees the new contents). A file the program deleted (it removes
// an empty picture) is made again.
class InputFile {
 public:
  explicit InputFile(fs::path path) : path_(std::move(path)) {}
  void Replace(const uint8_t* data, size_t size) {
    if (!out_.is_open() || !fs::exists(path_, ignoredError)) {
      out_.close();
      WriteHostFile(path_, nullptr, 0);
      out_.open(path_, std::ios::binary | std::ios::in | std::ios::out);
    }
    out_.seekp(0);
    out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out_.flush();
    fs::resize_file(path_, size);
  }

 private:
  fs::path path_;
  std::fstream out_;
};

// What the main sequence has done before any reader runs: fresh state, the
// program's hooks installed, the 640x480 screen.
void StartProgram(const fs::path& driveC) {
  ResetAllState();
  SetDriveCRoot(driveC.string());
  InstallProgramHooks();
  SetVideoMode(VideoMode::Vga640x480);
}

// The start of each input of a target that keeps its set-up: the built-in
// test host (no keys; a wait for one ends the program) starts again, so its
// clock and retrace bit begin where they began for the first input.
void StartInput() { RestartBuiltInHost(); }

// Whether a target's set-up is still in force. Set-up is done once and
// kept from input to input; a full reset of the program (after an input
// that ended it, or a test fixture's) gives drive C back to its default
// folder, and the next input sets up again.
bool StillSetUp(const fs::path& driveC, VideoMode mode) {
  return DriveCRoot() == driveC.string() && CurrentVideoMode() == mode;
}

void CloseEveryHandle() {
  for (int16_t handle = 1; handle < kHandleCount; ++handle) CloseFile(handle);
}

// Outcome::digest: FNV-1a over the values a target sums up.
class Digest {
 public:
  Digest& Add(uint64_t value) {
    for (int k = 0; k < 8; ++k) Byte(static_cast<uint8_t>(value >> (8 * k)));
    return *this;
  }
  Digest& Add(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) Byte(byte);
    return *this;
  }
  Digest& Add(std::string_view text) {
    Add(text.size());
    return Add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  uint64_t value() const { return value_; }

 private:
  void Byte(uint8_t byte) { value_ = (value_ ^ byte) * 0x100000001B3; }
  uint64_t value_ = 0xCBF29CE484222325;
};

std::span<const uint8_t> Glyphs() {
  return std::span(reinterpret_cast<const uint8_t*>(&fontStore.glyphs), sizeof fontStore.glyphs);
}

// Counters that only grow, read before a run so that the digest holds what
// the run added.
struct Counts {
  int64_t reads = fileCounters.reads;
  int64_t writes = fileCounters.writes;
  uint64_t changes = DisplayChangeCount();
  int64_t flips = PageFlipCount();
  Digest& AddTo(Digest& digest) const {
    return digest.Add(static_cast<uint64_t>(fileCounters.reads - reads))
        .Add(static_cast<uint64_t>(fileCounters.writes - writes))
        .Add(DisplayChangeCount() - changes)
        .Add(static_cast<uint64_t>(PageFlipCount() - flips));
  }
};

// Runs one reader and sums up what it left behind; the program may end on
// the way, and then everything is reset, so the next input starts as the
// first one did. Otherwise the caller puts back what its reader changes.
template <typename Body, typename Summary>
Outcome Run(Body body, Summary summary) {
  Outcome outcome;
  const Counts counts;
  try {
    body();
  } catch (const ProgramEnd& end) {
    outcome.ended = true;
    outcome.status = end.status;
  }
  Digest digest;
  counts.AddTo(digest);
  summary(digest);
  outcome.digest = digest.value();
  if (outcome.ended) ResetAllState();
  return outcome;
}

}  // namespace

Outcome FuzzCartridgeLoader(const uint8_t* data, size_t size) {
  static const fs::path driveC = DriveC("cartridge");
  static InputFile input(driveC / "FUZZ.NES");
  if (!StillSetUp(driveC, VideoMode::Vga640x480)) StartProgram(driveC);
  StartInput();
  input.Replace(data, size);
  const Outcome outcome =
      Run([] { LoadCartridge("FUZZ.NES"); },
          [](Digest& digest) { digest.Add(static_cast<uint64_t>(board.mirroring)); });
  // What a load changes: the store files stay behind (the next load opens
  // them again), everything it opened is closed.
  CloseEveryHandle();
  ResetMemoryStore();
  ResetAddressSpace();
  ResetErrorRecovery();
  return outcome;
}

Outcome FuzzPicture(const uint8_t* data, size_t size) {
  // Drawing takes time in proportion to the size the header claims (up to
  // 32767 x 32767 pixels, each set one at a time): larger claims are skipped
  // so that a run stays short. Negative sizes are kept.
  const auto claimed = [&](size_t at) {
    return size >= at + 2 ? static_cast<int16_t>(data[at] | data[at + 1] << 8) : 0;
  };
  if (claimed(18) > kLargestPicture || claimed(22) > kLargestPicture) return {};
  static const fs::path driveC = DriveC("picture");
  static InputFile input(driveC / "FUZZ.BMP");
  if (!StillSetUp(driveC, VideoMode::Vga640x480)) StartProgram(driveC);
  StartInput();
  // A picture sets as many colours as its table holds; the rest keep the
  // interface colours, as on the program's screens.
  SetInterfacePalette();
  input.Replace(data, size);
  const Outcome outcome = Run(
      [] {
        DrawPicture(1, "FUZZ.BMP", 15, 100, 50);
        DrawPicture(2, "FUZZ.BMP", 15, 0, 0);
      },
      [](Digest& digest) {
        for (int entry = 0; entry < 16; ++entry) {
          for (int component = 0; component < 3; ++component)
            digest.Add(DacComponent(entry, component));
        }
      });
  CloseEveryHandle();
  ResetErrorRecovery();
  return outcome;
}

Outcome FuzzFontGlyphs(const uint8_t* data, size_t size) {
  // Both font files stay open on their handles from one input to the next;
  // only their contents change.
  static const fs::path driveC = DriveC("font");
  static InputFile font0(driveC / "FONT0000.DSF");
  static InputFile font1(driveC / "FONT0001.DSF");
  if (!StillSetUp(driveC, VideoMode::Vga640x480)) {
    StartProgram(driveC);
    OpenFile(kFont0Handle, "FONT0000.DSF", FileMode::Binary);
    OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary);
  }
  StartInput();
  font0.Replace(data, size);
  font1.Replace(data, size);
  const Outcome outcome = Run(
      [] {
        LoadFontGlyphs();
        std::string every(256, '\0');
        for (int c = 0; c < 256; ++c) every[c] = static_cast<char>(c);
        DrawText(0, every.substr(0, 80), 0, 0, 15);
        DrawText(1, every.substr(80, 80), 0, 464, 7);
      },
      [](Digest& digest) { digest.Add(Glyphs()); });
  ResetFonts();
  ResetErrorRecovery();
  return outcome;
}

Outcome FuzzDataFile(const uint8_t* data, size_t size) {
  // The stored directory becomes the current drive and directory, and font
  // files are created (and deleted again) there: keep to drive C. Skipped
  // are a first directory character naming drive Z, host paths, parent
  // folders and any drive other than C.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.find('/') != std::string_view::npos || bytes.find("..") != std::string_view::npos) {
    return {};
  }
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == ':' && (i == 0 || (data[i - 1] != 'C' && data[i - 1] != 'c'))) return {};
  }
  if (size > 130 && (data[130] == 'Z' || data[130] == 'z')) return {};

  const fs::path driveC = DriveC("datafile");
  StartProgram(driveC);
  const fs::path home = driveC / "QUAZMIR";
  fs::create_directories(home);
  for (const char* font : {"FONT0000.DSF", "FONT0001.DSF"}) {
    if (fs::file_size(home / font, ignoredError) != kFontFileSize) {
      fs::copy_file(fs::path(QUAZMIR_SOURCE_DIR) / "assets" / font, home / font,
                    fs::copy_options::overwrite_existing);
    }
  }
  WriteHostFile(driveC / "QUAZMIR.DAT", data, size);
  // The set-up changes drives, directories and the text screen: each input
  // starts the program afresh.
  const Outcome outcome = Run(
      [] { SetUpInstallation(); },
      [](Digest& digest) { digest.Add(CurrentDirectory()).Add(installation.reply).Add(Glyphs()); });
  ResetAllState();
  return outcome;
}

namespace {

// Polls the keyboard as the program's screens do. A script may ask for any
// number of empty polls (a long run is a legitimate script), so the program
// reads a bounded number of times and each input runs in bounded time; the
// run also ends when the script runs out or stops.
int PollingProgram() {
  for (int i = 0; i < 20000; ++i) ReadKey();
  return 0;
}

}  // namespace

Outcome FuzzHeadlessScript(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const bool writesFiles = script.find("screenshot") != std::string_view::npos ||
                           script.find("stats") != std::string_view::npos ||
                           script.find("audio") != std::string_view::npos;
  ResetAllState();
  Outcome outcome;
  std::string messages;
  outcome.status =
      RunHeadlessScript(script, writesFiles ? [] { return 0; } : PollingProgram, &messages);
  outcome.digest = Digest().Add(messages).value();
  return outcome;
}

Outcome FuzzProcessor(const uint8_t* data, size_t size) {
  // Set up once: the store files open and the console screen entered. Each
  // input then refills the store files and starts the processor, the
  // picture processor, the joypads and the frame step from fresh state on
  // the page the screen was entered with.
  static const fs::path driveC = DriveC("processor");
  static int16_t enteredBackPage;
  static uint16_t enteredDrawingPage;
  if (!StillSetUp(driveC, VideoMode::Mode13h) || !memoryStore.open) {
    StartProgram(driveC);
    OpenStoreFiles();
    EnterConsoleScreen();
    enteredBackPage = backPage;
    enteredDrawingPage = drawingPage;
  }
  StartInput();
  backPage = enteredBackPage;
  drawingPage = enteredDrawingPage;
  debuggerMode = DebuggerMode::ConsolePicture;
  showFrameRate = 0;
  ResetCpuState();
  ResetClockState();
  ResetAddressSpace();
  ResetFrameStep();
  ResetErrorRecovery();

  std::vector<uint8_t> programRom(0x8000, 0);
  std::copy_n(data, std::min<size_t>(size, 0x8000 - 6), programRom.begin());
  for (size_t vector = 0x7FFA; vector < 0x8000; vector += 2) {
    programRom[vector] = 0x00;
    programRom[vector + 1] = 0x80;
  }
  static const std::vector<uint8_t> zeros(0x4000, 0);
  return Run(
      [&] {
        WriteStore(StoreFile::ProgramRom, 0x8000, programRom);
        WriteStore(StoreFile::PictureMemory, 0x0000, zeros);
        WriteStore(StoreFile::WorkRam, 0x0000, std::span(zeros).first(0x800));
        WriteStore(StoreFile::SpriteMemory, 0x0000, std::span(zeros).first(0x100));
        ResetProcessor();
        for (int pass = 0; pass < kProcessorPasses && cpu.frameCount < kProcessorFrames; ++pass) {
          ProcessorPass();
        }
      },
      [](Digest& digest) {
        for (int32_t value : {int32_t{cpu.a}, int32_t{cpu.x}, int32_t{cpu.y}, int32_t{cpu.s},
                              int32_t{cpu.p}, cpu.pc, machineClock.cycles, cpu.frameCount}) {
          digest.Add(static_cast<uint64_t>(value));
        }
        if (!memoryStore.open) return;
        std::vector<uint8_t> memory(0x4000);
        ReadStore(StoreFile::PictureMemory, 0x0000, memory);
        digest.Add(memory);
        ReadStore(StoreFile::WorkRam, 0x0000, std::span(memory).first(0x800));
        ReadStore(StoreFile::SpriteMemory, 0x0000, std::span(memory).subspan(0x800, 0x100));
        digest.Add(std::span(memory).first(0x900));
      });
}

namespace {

// The saved machine's target: an MMC1 cartridge with its battery file plays
// on the console picture, and a good save of it is kept as the base of
// every input's folder and to put the machine back after each load.
constexpr const char* kSaveCartridge = "MMC1.NES";
constexpr std::string_view kHashWord = "RUNNING";  // the running cartridge's hash in an input
constexpr int kFramesAfterLoad = 2;

struct SaveSetUp {
  fs::path driveC;
  fs::path good;   // the good save
  fs::path input;  // each input's folder
  std::vector<std::pair<std::string, std::vector<uint8_t>>> goodFiles;
};

std::vector<uint8_t> HostBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole program up to the cartridge's 20th frame, saved there and
// stopped as a power cut stops it: the store files stay open.
void StartCartridge(SaveSetUp& setUp) {
  ResetAllState();
  SetDriveCRoot(setUp.driveC.string());
  const fs::path home = setUp.driveC / "QUAZMIR";
  fs::create_directories(home);
  for (const char* name : {"FONT0000.DSF", "FONT0001.DSF", "QUAZMIR.BMP"}) {
    fs::copy_file(fs::path(QUAZMIR_COMPANION_DIR) / name, home / name,
                  fs::copy_options::overwrite_existing);
  }
  fs::copy_file(fs::path(QUAZMIR_ROM_DIR) / "mmc1_banks.nes", home / kSaveCartridge,
                fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> battery(8192, 0x55);
  WriteHostFile(home / "MMC1.SAV", battery.data(), battery.size());
  fs::remove(setUp.driveC / "QUAZMIR.DAT", ignoredError);
  fs::remove_all(setUp.good, ignoredError);
  const std::string script = "type C:\\QUAZMIR\nkey ENTER\ntype " + std::string(kSaveCartridge) +
                             "\nkey ENTER\nkey F2\npolls 20\nsave " + setUp.good.string() +
                             "\npolls 1\nstop\n";
  RunHeadlessScript(script, RunMainSequence, nullptr);
  setUp.goodFiles.clear();
  for (const auto& entry : fs::directory_iterator(setUp.good)) {
    setUp.goodFiles.emplace_back(entry.path().filename().string(), HostBytes(entry.path()));
  }
  std::sort(setUp.goodFiles.begin(), setUp.goodFiles.end());
  // Every input starts from the machine as saved.
  std::string ignored;
  LoadMachine(setUp.good.string(), ignored);
}

// The input's folder: MACHINE.TXT up to the first NUL (the hash written as
// RUNNING), then changes to the good save's other files, each a file byte
// (its low bits pick the file; bit 7 cuts the file to the offset instead),
// a three-byte offset, a length byte and that many bytes.
void WriteInputFolder(const SaveSetUp& setUp, const uint8_t* data, size_t size) {
  fs::remove_all(setUp.input, ignoredError);
  fs::create_directories(setUp.input);
  const auto* text = reinterpret_cast<const char*>(data);
  const size_t textSize = std::find(data, data + size, 0) - data;
  std::string machineText(text, textSize);
  const std::string hash = CartridgeHash();
  for (size_t at = machineText.find(kHashWord); at != std::string::npos;
       at = machineText.find(kHashWord, at + hash.size())) {
    machineText.replace(at, kHashWord.size(), hash);
  }
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : setUp.goodFiles) {
    if (name == kMachineTextName || name == kPictureName) continue;  // the picture is not read
    names.push_back(name);
    files.push_back(bytes);
  }
  for (size_t at = textSize + 1; at + 5 <= size;) {
    const uint8_t which = data[at];
    const size_t offset = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16;
    const size_t length = data[at + 4];
    at += 5;
    std::vector<uint8_t>& file = files[(which & 0x7F) % files.size()];
    if ((which & 0x80) != 0) {
      file.resize(std::min<size_t>(offset, 2 * file.size() + 1));
      continue;
    }
    for (size_t k = 0; k < length && at < size; ++k, ++at) {
      if (!file.empty()) file[(offset + k) % file.size()] = data[at];
    }
  }
  WriteHostFile(setUp.input / kMachineTextName,
                reinterpret_cast<const uint8_t*>(machineText.data()), machineText.size());
  for (size_t k = 0; k < files.size(); ++k) {
    WriteHostFile(setUp.input / names[k], files[k].data(), files[k].size());
  }
}

}  // namespace

Outcome FuzzSavedMachine(const uint8_t* data, size_t size) {
  static SaveSetUp setUp = [] {
    SaveSetUp made;
    made.driveC = DriveC("save");
    made.good = made.driveC / "good";
    made.input = made.driveC / "input";
    return made;
  }();
  if (!StillSetUp(setUp.driveC, VideoMode::Mode13h) || !memoryStore.open) StartCartridge(setUp);
  StartInput();
  WriteInputFolder(setUp, data, size);
  std::string reason;
  bool loaded = false;
  Outcome outcome = Run(
      [&] {
        loaded = LoadMachine(setUp.input.string(), reason);
        // The loaded machine runs on: what its fields let it do shows there.
        for (int frame = 0; loaded && frame < kFramesAfterLoad; ++frame) RunProcessorFrame();
      },
      [&](Digest& digest) {
        digest.Add(reason);
        for (int32_t value : {int32_t{cpu.a}, int32_t{cpu.x}, int32_t{cpu.y}, int32_t{cpu.s},
                              int32_t{cpu.p}, cpu.pc, machineClock.cycles, cpu.frameCount}) {
          digest.Add(static_cast<uint64_t>(value));
        }
        for (int16_t value : board.registers) digest.Add(static_cast<uint64_t>(value));
      });
  if (!loaded) outcome.status = outcome.ended ? outcome.status : 1;
  // The machine as the good save has it, for the next input.
  if (loaded && !outcome.ended) {
    std::string ignored;
    LoadMachine(setUp.good.string(), ignored);
  }
  return outcome;
}

const NamedTarget kTargets[7] = {
    {"cartridge", FuzzCartridgeLoader}, {"picture", FuzzPicture},
    {"font", FuzzFontGlyphs},           {"datafile", FuzzDataFile},
    {"script", FuzzHeadlessScript},     {"processor", FuzzProcessor},
    {"save", FuzzSavedMachine},
};

}  // namespace quazmir::fuzz
