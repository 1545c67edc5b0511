/*
 * Checks the store that keeps emulated memory in four files, from two sides: through ReadStore and
 * WriteStore, and through the bytes the host finds on disk. OpenStoreFiles comes before the reads
 * and writes; CloseStoreFiles then frees the handles but leaves the files, which DeleteStoreFiles
 * removes. Files already there are opened with their contents, so a test that needs old bytes puts
 * them in place before opening.
 */
#include "machine/store/memory_store.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

class MemoryStoreTest : public test::QuazmirTest {
 protected:
  // The bytes of a store file as the host sees it.
  std::vector<uint8_t> HostBytes(const char* name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

struct OffsetCase {
  StoreFile file;
  const char* name;
  int32_t address;
  size_t offset;
};
// Program ROM is addressed from 0x8000, so 0xFFFF lies at 0xFFFF - 0x8000 = 32767. In the other
// three files address and offset are equal.
const OffsetCase kOffsetCases[] = {
    {StoreFile::ProgramRom, "PRGROM.tmp", 0x8000, 0},
    {StoreFile::ProgramRom, "PRGROM.tmp", 0xFFFF, 32767},
    {StoreFile::PictureMemory, "PPU-MEM.tmp", 0x3FFF, 16383},
    {StoreFile::WorkRam, "NES-RAM.tmp", 0x07FF, 2047},
    {StoreFile::WorkRam, "NES-RAM.tmp", 0x0000, 0},
    {StoreFile::SpriteMemory, "SPR-RAM.tmp", 0xFF, 255},
};

TEST_F(MemoryStoreTest, ByteForAnAddressLiesAtItsOffset) {
  OpenStoreFiles();
  EXPECT_TRUE(memoryStore.open);
  for (const OffsetCase& c : kOffsetCases) {
    WriteStore(c.file, c.address, uint8_t{0xA7});
    EXPECT_EQ(ReadStore(c.file, c.address), 0xA7);
    // The store is still open here, so the byte must have reached the host without waiting for a
    // close.
    const std::vector<uint8_t> bytes = HostBytes(c.name);
    ASSERT_GT(bytes.size(), c.offset) << c.name;
    EXPECT_EQ(bytes[c.offset], 0xA7) << c.name << " offset " << c.offset;
  }
}

TEST_F(MemoryStoreTest, BlocksAndThreeByteReads) {
  OpenStoreFiles();
  std::vector<uint8_t> block(2048);
  // Neighbours differ by 7, so a read that is off by one shows up: offsets 0x100 to 0x102 hold 0,
  // 7 and 14 after the cast to a byte.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  WriteStore(StoreFile::ProgramRom, 0xC000, block);
  uint8_t three[3] = {};
  ReadStore(StoreFile::ProgramRom, 0xC100, three);
  EXPECT_EQ(three[0], block[0x100]);
  EXPECT_EQ(three[1], block[0x101]);
  EXPECT_EQ(three[2], block[0x102]);
}

// Past the end of a file and in a part never written, the store reads 0.
TEST_F(MemoryStoreTest, UnwrittenBytesReadZero) {
  OpenStoreFiles();
  WriteStore(StoreFile::ProgramRom, 0xFFFE, uint8_t{0x55});
  uint8_t three[3] = {1, 1, 1};
  // The file ends with the byte just written, so two of the three bytes lie past its end. The
  // buffer starts as ones to show that the zeros come from the read.
  ReadStore(StoreFile::ProgramRom, 0xFFFE, three);
  EXPECT_EQ(three[0], 0x55);
  EXPECT_EQ(three[1], 0);
  EXPECT_EQ(three[2], 0);
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0x8000), 0);  // a gap before $FFFE
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x10), 0);  // an empty file
}

TEST_F(MemoryStoreTest, FilesLeftBehindAreReused) {
  {
    std::ofstream out(DrivePath("NES-RAM.tmp"), std::ios::binary);
    out << "left behind";
  }
  OpenStoreFiles();
  WriteStore(StoreFile::WorkRam, 0, uint8_t{'L'});
  // The write touched offset 0 alone; finding 'e' at 1 proves that opening did not empty the file.
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 1), 'e');
  CloseStoreFiles();
  EXPECT_FALSE(memoryStore.open);
  const std::vector<uint8_t> bytes = HostBytes("NES-RAM.tmp");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Left behind");
}

TEST_F(MemoryStoreTest, OpensOnTheStoreHandlesAndDeletesTheFiles) {
  OpenStoreFiles();
  for (int16_t handle : std::initializer_list<int16_t>{11, 12, 13, 14})
    EXPECT_TRUE(IsOpen(handle)) << handle;
  // The reads of the emulation do not update the files' access times.
  for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
    EXPECT_TRUE(test::OpenWithoutAccessTimes(HostPath(name))) << name;
  }
  CloseStoreFiles();
  for (int16_t handle : std::initializer_list<int16_t>{11, 12, 13, 14})
    EXPECT_FALSE(IsOpen(handle)) << handle;
  for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
    EXPECT_TRUE(std::filesystem::exists(HostPath(name))) << name;
  }
  DeleteStoreFiles();
  for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
    EXPECT_FALSE(std::filesystem::exists(HostPath(name))) << name;
  }
}

// A host that tells case apart may hold both forms of a name (an exact
// match wins over one that ignores case): the store deletes the very files
// it opened, and leaves the others.
TEST_F(MemoryStoreTest, DeletesTheFilesByTheNamesTheyWereMadeWith) {
  for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp", "PRGROM.TMP",
                           "PPU-MEM.TMP", "NES-RAM.TMP", "SPR-RAM.TMP"}) {
    // The temporary stream closes at the end of the statement, so the files are complete before
    // the store opens them.
    std::ofstream(DrivePath(name)) << "old";
  }
  OpenStoreFiles();
  CloseStoreFiles();
  DeleteStoreFiles();
  for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
    EXPECT_FALSE(std::filesystem::exists(DrivePath(name))) << name;
  }
  for (const char* other : {"PRGROM.TMP", "PPU-MEM.TMP", "NES-RAM.TMP", "SPR-RAM.TMP"}) {
    EXPECT_TRUE(std::filesystem::exists(DrivePath(other))) << other;
  }
}

}  // namespace
}  // namespace quazmir
