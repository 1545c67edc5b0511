/*
 * Gives each test its own folder under the host's temporary directory, named after the process and
 * the test, and makes it drive C between two resets of the module-wide state. The free functions
 * let tests look at screen pixels, open descriptors and host files.
 */
#include "support/platform/fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/files/dos_files.h"
#include "platform/vga/display.h"

namespace quazmir::test {

void QuazmirTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have slashes in their names; left in, they would nest folders, and the
  // parent would no longer be the process's folder.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  driveC_ =
      std::filesystem::temp_directory_path() / ("quazmir-test-" + std::to_string(getpid())) / name;
  // An earlier process with the same id may have left files here.
  std::filesystem::remove_all(driveC_);
  std::filesystem::create_directories(driveC_);
  ResetTestState();
  SetDriveCRoot(driveC_.string());
}

void QuazmirTest::TearDown() {
  ResetTestState();
  std::error_code ignored;
  std::filesystem::remove_all(driveC_, ignored);
  // The process's folder goes too once its last test is done (remove
  // leaves a folder that still holds another test's drive).
  std::filesystem::remove(driveC_.parent_path(), ignored);
}

std::filesystem::path QuazmirTest::InstallCompanionFiles(const std::string& folder) const {
  const std::filesystem::path path = driveC_ / folder;
  std::filesystem::create_directories(path);
  for (const auto& entry : std::filesystem::directory_iterator(QUAZMIR_COMPANION_DIR)) {
    // Throws when the target exists, so a folder can be filled only once.
    std::filesystem::copy_file(entry.path(), path / entry.path().filename());
  }
  return path;
}

int CountColour(int colour, int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += GetPixel(x, y) == colour;
  }
  return count;
}

bool OpenWithoutAccessTimes(const std::filesystem::path& hostFile) {
  namespace fs = std::filesystem;
  // The descriptor links hold resolved paths, so this one is resolved too; canonical throws if the
  // file is missing.
  const fs::path target = fs::canonical(hostFile);
  bool found = false;
  std::error_code error;
  for (const fs::directory_entry& link : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    if (fs::read_symlink(link.path(), unreadable) != target) continue;
    const int flags = fcntl(std::stoi(link.path().filename().string()), F_GETFL);
    // One matching descriptor without the flag settles the answer; with no match, found stays
    // false.
    if (flags < 0 || (flags & O_NOATIME) == 0) return false;
    found = true;
  }
  return found;
}

std::string RomPath(const std::string& name) {
  return std::string(QUAZMIR_ROM_DIR) + "/" + name + ".nes";
}

std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quazmir::test
