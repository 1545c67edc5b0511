// The fixture every test starts from: all module-wide state reset (the bit
// masks filled), and a fresh temporary folder as drive C (also the current
// directory).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quazmir::test {

// Resets the module-wide state of the layers the test program links.
void ResetTestState();

class QuazmirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a file in the temporary drive C.
  std::filesystem::path DrivePath(const std::string& name) const { return driveC_ / name; }
  // Copies the companion files (fonts, picture, DEMO.NES) into the folder
  // of drive C, made if it is missing, and returns its host path.
  std::filesystem::path InstallCompanionFiles(const std::string& folder = "QUAZMIR") const;
  std::filesystem::path driveC_;
};

// How many pixels of the 640x480 screen in the inclusive rectangle have the
// colour.
int CountColour(int colour, int x1, int y1, int x2, int y2);

// Whether the process holds the host file open on at least one descriptor,
// every one of them with reads that leave the access time alone (O_NOATIME
// among its file status flags).
bool OpenWithoutAccessTimes(const std::filesystem::path& hostFile);

// The path of a cartridge assembled from tests/roms/NAME.s.
std::string RomPath(const std::string& name);
// The bytes of a host file, empty when it cannot be read.
std::vector<uint8_t> ReadHostFile(const std::string& path);

}  // namespace quazmir::test
