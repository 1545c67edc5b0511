// The whole program playing the demo headless while the disk fills up under
// one output of the script: the step ends the run with status 2 and its
// reason, and the output is whole or absent, through the real sound unit
// and the real console picture.
#include <cerrno>
#include <filesystem>

#include "platform/files/file_faults.h"
#include "platform/sound/sound_output.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

constexpr const char* kPlayTheDemo = "type DEMO.NES\nkey ENTER\nkey ENTER\npolls 30\n";

class FullDiskTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InstallCompanion("QUAZMIR");
    std::filesystem::copy_file(std::filesystem::path(QUAZMIR_COMPANION_DIR) / "DEMO.NES",
                               DrivePath("QUAZMIR/DEMO.NES"));
    WriteDataFile("C:\\QUAZMIR");
  }
};

TEST_F(FullDiskTest, EachOutputOfTheDemoFailsWholeOnAFullDisk) {
  const struct {
    const char* command;
    const char* file;
    int32_t failingWrite;
    test::Bytes left;  // the file afterwards
  } rows[] = {
      {"screenshot", "out.png", 1, {'o', 'l', 'd'}},
      {"stats", "out.txt", 1, {'o', 'l', 'd'}},
      // The header at the audio step, then samples and header a frame: the
      // second frame's samples fail, and the file keeps the first frame.
      {"audio", "out.wav", 4, {}},
  };
  for (const auto& row : rows) {
    Restart();
    WriteFile(row.file, {'o', 'l', 'd'});
    ArmHostError({HostCall::Write, row.failingWrite, ENOSPC, row.file});
    const std::string path = DrivePath(row.file).string();
    EXPECT_EQ(Run(std::string(kPlayTheDemo) + row.command + " " + path + "\npolls 30\nstop\n"), 2)
        << row.command;
    EXPECT_EQ(messages_, "script line 5: cannot write " + path + ": No space left on device\n");
    EXPECT_FALSE(Exists(std::string(row.file) + ".new")) << row.command;
    const test::Bytes bytes = ReadFile(row.file);
    if (std::string(row.command) != "audio") {
      EXPECT_EQ(bytes, row.left) << row.command;
      continue;
    }
    constexpr uint32_t kFrameBytes = kSoundFrameSamples * 2;
    ASSERT_EQ(bytes.size(), 44 + kFrameBytes);
    EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24,
              static_cast<int>(kFrameBytes));
  }
}

}  // namespace
}  // namespace quazmir
