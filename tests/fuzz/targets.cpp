#include "fuzz/targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/error_recovery.h"
#include "app/installation.h"
#include "app/shared_state.h"
#include "cpu/cpu_state.h"
#include "cpu/run_loop.h"
#include "memory/cartridge_loader.h"
#include "memory/memory_store.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/front_ends.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "ui/fonts.h"
#include "ui/picture.h"
#include "video/console_screen.h"

namespace quazmir::fuzz {

namespace {

namespace fs = std::filesystem;

// The folder of this process's drives C: a temporary folder, removed at
// exit.
const fs::path& DriveFolders() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("quazmir-fuzz-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(DriveFolders(), ignored);
    });
    return path;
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

// What the main sequence has done before any reader runs: fresh state, the
// error recovery installed, the bit masks, the 640x480 screen.
void StartProgram(const fs::path& driveC) {
  ResetAllState();
  SetDriveCRoot(driveC.string());
  InstallErrorHandler(RecoverFromError);
  FillBitMasks();
  SetVideoMode(VideoMode::Vga640x480);
}

// Runs one reader; the program may end on the way.
template <typename Body>
Outcome Run(Body body) {
  Outcome outcome;
  try {
    body();
  } catch (const ProgramEnd& end) {
    outcome.ended = true;
    outcome.status = end.status;
  }
  ResetAllState();
  return outcome;
}

}  // namespace

Outcome FuzzCartridgeLoader(const uint8_t* data, size_t size) {
  const fs::path driveC = DriveC("cartridge");
  StartProgram(driveC);
  WriteHostFile(driveC / "FUZZ.NES", data, size);
  return Run([] { LoadCartridge("FUZZ.NES"); });
}

Outcome FuzzPicture(const uint8_t* data, size_t size) {
  // Drawing takes time in proportion to the size the header claims (up to
  // 32767 x 32767 pixels, each set one at a time): larger claims are skipped
  // so that a run stays short. Negative sizes are kept.
  const auto claimed = [&](size_t at) {
    return size >= at + 2 ? static_cast<int16_t>(data[at] | data[at + 1] << 8) : 0;
  };
  if (claimed(18) > kLargestPicture || claimed(22) > kLargestPicture) return {};
  const fs::path driveC = DriveC("picture");
  StartProgram(driveC);
  WriteHostFile(driveC / "FUZZ.BMP", data, size);
  return Run([] {
    DrawPicture(1, "FUZZ.BMP", 15, 100, 50);
    DrawPicture(2, "FUZZ.BMP", 15, 0, 0);
  });
}

Outcome FuzzFontGlyphs(const uint8_t* data, size_t size) {
  const fs::path driveC = DriveC("font");
  StartProgram(driveC);
  WriteHostFile(driveC / "FONT0000.DSF", data, size);
  WriteHostFile(driveC / "FONT0001.DSF", data, size);
  return Run([] {
    OpenFile(kFont0Handle, "FONT0000.DSF", FileMode::Binary);
    OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary);
    LoadFontGlyphs();
    CloseFile(kFont0Handle);
    CloseFile(kFont1Handle);
    std::string every(256, '\0');
    for (int c = 0; c < 256; ++c) every[c] = static_cast<char>(c);
    DrawText(0, every.substr(0, 80), 0, 0, 15);
    DrawText(1, every.substr(80, 80), 0, 464, 7);
  });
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
  return Run([] { SetUpInstallation(); });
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
  ResetAllState();
  return outcome;
}

Outcome FuzzProcessor(const uint8_t* data, size_t size) {
  StartProgram(DriveC("processor"));
  std::vector<uint8_t> programRom(0x8000, 0);
  std::copy_n(data, std::min<size_t>(size, 0x8000 - 6), programRom.begin());
  for (size_t vector = 0x7FFA; vector < 0x8000; vector += 2) {
    programRom[vector] = 0x00;
    programRom[vector + 1] = 0x80;
  }
  const std::vector<uint8_t> zeros(0x4000, 0);
  return Run([&] {
    OpenStoreFiles();
    WriteStore(StoreFile::ProgramRom, 0x8000, programRom);
    WriteStore(StoreFile::PictureMemory, 0x0000, zeros);
    WriteStore(StoreFile::WorkRam, 0x0000, std::span(zeros).first(0x800));
    WriteStore(StoreFile::SpriteMemory, 0x0000, std::span(zeros).first(0x100));
    EnterConsoleScreen();
    ResetProcessor();
    for (int pass = 0; pass < kProcessorPasses && cpu.frameCount < kProcessorFrames; ++pass) {
      ProcessorPass();
    }
    CloseStoreFiles();
  });
}

const NamedTarget kTargets[6] = {
    {"cartridge", FuzzCartridgeLoader}, {"picture", FuzzPicture},
    {"font", FuzzFontGlyphs},           {"datafile", FuzzDataFile},
    {"script", FuzzHeadlessScript},     {"processor", FuzzProcessor},
};

}  // namespace quazmir::fuzz
