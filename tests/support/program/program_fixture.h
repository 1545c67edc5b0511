// Helpers for running the whole program, or a part of its start, on a
// headless script in this process, with drive C a fresh temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/headless/headless.h"
#include "platform/vga/display.h"
#include "program/main_sequence.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"
#include "support/platform/golden.h"

namespace quazmir::test {

using Bytes = std::vector<uint8_t>;

// One 128-byte record of the data file holding a text.
inline Bytes Record(const std::string& text) {
  Bytes record(128, 0);
  record[0] = static_cast<uint8_t>(text.size() & 0xFF);
  record[1] = static_cast<uint8_t>(text.size() >> 8);
  std::copy(text.begin(), text.end(), record.begin() + 2);
  return record;
}

// The tag record followed by a second record.
inline Bytes DataFileWith(const Bytes& second) {
  Bytes bytes = Record("QUAZMIR Data File");
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

class ProgramTest : public QuazmirTest {
 protected:
  // Copies the fonts and the title picture into a folder of drive C.
  void InstallCompanion(const std::string& folder) {
    std::filesystem::create_directories(DrivePath(folder));
    for (const char* name : {"FONT0000.DSF", "FONT0001.DSF", "QUAZMIR.BMP"}) {
      std::filesystem::copy_file(std::filesystem::path(QUAZMIR_COMPANION_DIR) / name,
                                 DrivePath(folder) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // C:\QUAZMIR.DAT as the first-time set-up writes it.
  void WriteDataFile(const std::string& directory) {
    WriteFile("QUAZMIR.DAT", DataFileWith(Record(directory)));
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(DrivePath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  Bytes ReadFile(const std::string& name) {
    std::ifstream in(DrivePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(DrivePath(name)); }

  bool AnyStoreFileIn(const std::string& folder) {
    for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
      if (Exists(folder + "/" + name)) return true;
    }
    return false;
  }

  // A screenshot command writing into drive C, and the picture read back.
  std::string Shot(const std::string& name) {
    return "screenshot " + DrivePath(name + ".png").string() + "\n";
  }
  ShownPicture Picture(const std::string& name) {
    ShownPicture picture;
    EXPECT_TRUE(LoadPng(DrivePath(name + ".png").string(), picture)) << name;
    return picture;
  }

  // A new start of the program on the same drive C.
  void Restart() {
    ResetAllState();
    SetDriveCRoot(driveC_.string());
  }

  int Run(const std::string& script, ProgramMain program = RunMainSequence) {
    messages_.clear();
    return RunHeadlessScript(script, program, &messages_);
  }

  // The printed text of the 640x480 screen, row by row, joined by newlines.
  static std::string ScreenText() {
    std::string text;
    for (int row = 0; row < 30; ++row) text += TextRow(row) + "\n";
    return text;
  }

  std::string messages_;
};

// A part of a picture, for goldens that should not depend on what lies
// around it.
inline ShownPicture Crop(const ShownPicture& picture, int x1, int y1, int x2, int y2) {
  ShownPicture part;
  part.width = x2 - x1 + 1;
  part.height = y2 - y1 + 1;
  for (int y = y1; y <= y2; ++y) {
    const auto row =
        picture.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width + x1) * 3;
    part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
  }
  return part;
}

}  // namespace quazmir::test
