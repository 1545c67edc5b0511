// The test-only fault layer: exact codes, a disk that dies, and the watch
// that sees every file operation.
#include "platform/files/file_faults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

// Codes handed to the error handler, in the order they came. The vector lies outside the fixture
// so that Record, a free function, can reach it.
std::vector<int16_t> raised;
void Record(int16_t code) { raised.push_back(code); }

class FileFaultsTest : public test::QuazmirTest {
 protected:
  // Clearing raised keeps the codes of an earlier test out of the comparisons. The temporary
  // stream closes at the end of its statement, so the eight bytes are in the file before a test
  // opens it.
  void SetUp() override {
    QuazmirTest::SetUp();
    raised.clear();
    InstallErrorHandler(Record);
    std::ofstream(DrivePath("GAME.BIN"), std::ios::binary) << "12345678";
  }
};

// Codes no host error stands for come out as armed, as do the others.
TEST_F(FileFaultsTest, EveryCodeComesOutAsArmed) {
  ASSERT_TRUE(OpenFile(1, "GAME.BIN", FileMode::Binary));
  const std::vector<int16_t> codes = {52, 53, 55, 57, 61, 62, 63, 75, 76};
  uint8_t byte = 0;
  for (const int16_t code : codes) {
    // The count of 1 starts at the arming, not at the opening: the ninth pass still meets its
    // fault on its own first read.
    ArmFileFault({FileOperation::Read, 1, code});
    EXPECT_FALSE(GetBytes(1, 1, std::span<uint8_t>(&byte, 1)));
  }
  EXPECT_EQ(raised, codes);
  EXPECT_EQ(LastFileFailure().name, "C:\\GAME.BIN");
}

// From the armed operation on, every operation of every kind fails, until
// the faults are cleared.
TEST_F(FileFaultsTest, DeadDiskFailsEverythingAfter) {
  ASSERT_TRUE(OpenFile(1, "GAME.BIN", FileMode::Binary));
  // The count is of writes alone: the first PutBytes is write 1 and passes, the GetBytes after it
  // does not count, and the second PutBytes is write 2 and starts the failures.
  ArmFileFault({FileOperation::Write, 2, kErrorDeviceIo, FaultSpan::UntilCleared});
  uint8_t two[2] = {};
  EXPECT_TRUE(PutBytes(1, 1, two));
  EXPECT_TRUE(GetBytes(1, 1, two));
  EXPECT_FALSE(PutBytes(1, 1, two));
  EXPECT_FALSE(GetBytes(1, 1, two));
  EXPECT_FALSE(CloseFile(1));
  EXPECT_FALSE(DeleteFile("GAME.BIN"));
  EXPECT_FALSE(ChangeDirectory("C:\\"));
  EXPECT_FALSE(OpenFile(2, "NEW.BIN", FileMode::Binary));
  EXPECT_EQ(raised, std::vector<int16_t>(6, kErrorDeviceIo));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("NEW.BIN")));
  ClearFileFaults();
  EXPECT_TRUE(DeleteFile("GAME.BIN"));
}

TEST_F(FileFaultsTest, WatchSeesEachOperationWithItsFileAndCount) {
  std::vector<std::string> seen;
  WatchFileOperations([&seen](const FileOperationNote& note) {
    seen.push_back(std::to_string(static_cast<int>(note.operation)) + " #" +
                   std::to_string(note.nth) + " " + std::string(note.name) + " h" +
                   std::to_string(note.handle) + " " + std::to_string(note.bytes) +
                   (note.injected != 0 ? " fails " + std::to_string(note.injected) : ""));
  });
  ArmFileFault({FileOperation::Read, 2, kErrorPastEnd});
  ASSERT_TRUE(OpenFile(3, "GAME.BIN", FileMode::Input));
  uint8_t bytes[3] = {};
  EXPECT_TRUE(GetBytes(3, 1, bytes));
  EXPECT_FALSE(GetBytesOrZero(3, 2, bytes));
  EXPECT_TRUE(CloseFile(3));
  EXPECT_TRUE(DeleteFile("GAME.BIN"));
  // The watch holds seen by reference, so it has to go before seen does. The open that follows
  // must leave no note.
  WatchFileOperations(nullptr);
  EXPECT_TRUE(OpenFile(3, "OTHER.BIN", FileMode::Binary));
  // Counts run per kind of operation, so the close is #1 although two reads came before it.
  const std::vector<std::string> expected = {
      "0 #1 C:\\GAME.BIN h3 0", "2 #1 C:\\GAME.BIN h3 3", "2 #2 C:\\GAME.BIN h3 3 fails 62",
      "4 #1 C:\\GAME.BIN h3 0", "5 #1 C:\\GAME.BIN h0 0",
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace quazmir
