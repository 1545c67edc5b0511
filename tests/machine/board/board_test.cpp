#include "machine/board/board.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine/bus/address_space.h"
#include "machine/cpu/processor_access.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class BoardTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    OpenStoreFiles();
  }
  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  static void Select(uint8_t programBanks, uint8_t flags6) {
    std::array<uint8_t, kCartridgeHeaderSize> bytes{'N', 'E', 'S', 0x1A, programBanks, 1, flags6};
    SelectBoard(ParseCartridgeHeader(bytes));
  }
};

TEST_F(BoardTest, FixedBoardPlacesTheAddressesInTheStore) {
  struct Case {
    int32_t address;
    int32_t offset;
    int32_t run;  // 0: nothing answers
  };
  for (const Case& c : std::vector<Case>{{0x6000, 0, 0},
                                         {0x7FFF, 0, 0},
                                         {0x8000, 0, 0x2000},
                                         {0xC123, 0x4123, 0x1EDD},
                                         {0xFFFF, 0x7FFF, 1},
                                         {0x10000, 0, 0}}) {
    const CartridgeSpot where = ProcessorSpot(c.address);
    EXPECT_EQ(where.run, c.run) << std::hex << c.address;
    if (c.run > 0) {
      EXPECT_EQ(where.spot.file, StoreFile::ProgramRom);
      EXPECT_EQ(where.spot.offset, c.offset) << std::hex << c.address;
    }
  }
  const StoreSpot pattern = PictureSpot(0x1ABC);
  EXPECT_EQ(pattern.file, StoreFile::PictureMemory);
  EXPECT_EQ(pattern.offset, 0x1ABC);
}

TEST_F(BoardTest, SingleBankIsPlacedInBothHalves) {
  Select(1, 0x01);
  EXPECT_EQ(board.mirroring, kMirrorVertical);
  const std::vector<uint8_t> block(2048, 0x5A);
  const int64_t writes = fileCounters.writes;
  PlaceProgramRom(0x3800, block);  // the bank's last block
  EXPECT_EQ(fileCounters.writes - writes, 2);
  EXPECT_EQ(ReadCartridge(0xB800), 0x5A);
  EXPECT_EQ(ReadCartridge(0xFFFF), 0x5A);

  Select(2, 0x00);
  PlaceProgramRom(0x0000, std::vector<uint8_t>(2048, 0x33));
  EXPECT_EQ(ReadCartridge(0x8000), 0x33);
  EXPECT_EQ(ReadCartridge(0xC000), 0x00);
}

// A run inside one slot, across slots that follow each other in the file,
// or past $FFFF is one file access; where the next slot lies elsewhere (or
// nothing answers) it is read a byte at a time.
TEST_F(BoardTest, RunsAreReadInOneAccessUnlessTheyStraddleAnEdge) {
  WriteStore(StoreFile::ProgramRom, 0x8000, std::vector<uint8_t>{0xA9, 0x42});
  WriteStore(StoreFile::ProgramRom, 0x9FFE, std::vector<uint8_t>{0x01, 0x02, 0x03});
  WriteStore(StoreFile::ProgramRom, 0xDFFE, std::vector<uint8_t>{0x04, 0x05});
  WriteStore(StoreFile::ProgramRom, 0xFFFE, std::vector<uint8_t>{0x11, 0x22});
  board.programOffset[4] = 0x0000;  // $E000 switched to the first 8 KB
  struct Case {
    int32_t address;
    std::array<uint8_t, 3> bytes;
    int64_t reads;
  };
  for (const Case& c :
       std::vector<Case>{{0x8000, {0xA9, 0x42, 0x00}, 1},
                         {0x9FFE, {0x01, 0x02, 0x03}, 1},
                         {0xDFFE, {0x04, 0x05, 0xA9}, 3},
                         {0xFFFE, {0x01, 0x02, 0x03}, 1},  // the slot at $9FFE, reading on
                         {0x7FFE, {0x00, 0x00, 0xA9}, 1},
                         {0x6000, {0x00, 0x00, 0x00}, 0}}) {
    std::array<uint8_t, 3> bytes{0xEE, 0xEE, 0xEE};
    const int64_t reads = fileCounters.reads;
    ReadCartridgeRun(c.address, bytes);
    EXPECT_EQ(bytes, c.bytes) << std::hex << c.address;
    EXPECT_EQ(fileCounters.reads - reads, c.reads) << std::hex << c.address;
  }
}

TEST_F(BoardTest, ProcessorWritesLeaveTheFixedRomAlone) {
  WriteStore(StoreFile::ProgramRom, 0x9000, uint8_t{0x77});
  for (int32_t address : {0x6000, 0x9000}) {
    int32_t folded = address;
    CpuWrite(folded, 0x12);
  }
  EXPECT_EQ(ReadCartridge(0x9000), 0x77);
  int32_t unmapped = 0x6000;
  EXPECT_EQ(CpuRead(unmapped), 0);
}

// The battery file takes the work RAM's bytes at once and is flushed at
// the end of a frame that wrote it, and only then.
TEST_F(BoardTest, BatteryFileIsFlushedAtTheEndOfAFrameThatWroteIt) {
  Select(2, 0x02);
  ASSERT_TRUE(OpenBatteryStore("GAME.SAV"));
  UseBatteryFile();
  int syncs = 0;
  WatchFileOperations([&syncs](const FileOperationNote& note) {
    if (note.operation == FileOperation::Sync) ++syncs;
  });
  EndBoardFrame();
  EXPECT_EQ(syncs, 0);
  int32_t at = 0x6123;
  CpuWrite(at, 0x9C);
  EXPECT_EQ(ReadStore(StoreFile::BatteryRam, 0x123), 0x9C);
  EndBoardFrame();
  EXPECT_EQ(syncs, 1);
  EndBoardFrame();
  EXPECT_EQ(syncs, 1);
  WatchFileOperations({});
}

}  // namespace
}  // namespace quazmir
