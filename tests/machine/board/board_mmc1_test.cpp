// The MMC1 board: its serial port, the program and character windows of
// each mode, the arrangement, the work RAM and the 512 KB program ROM.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/cpu/processor_access.h"
#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

constexpr int32_t kBank16 = 16384;
constexpr int32_t kBank4 = 4096;

class Mmc1Test : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    OpenStoreFiles();
  }
  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // An MMC1 cartridge of the sizes, with the first and last byte of every
  // 16 KB program bank holding the bank's number and the first byte of
  // every 4 KB character bank $80 plus its number.
  static void Insert(int32_t programBanks, int32_t characterBanks8, uint8_t flags6 = 0x10) {
    std::array<uint8_t, kCartridgeHeaderSize> bytes{'N',
                                                    'E',
                                                    'S',
                                                    0x1A,
                                                    static_cast<uint8_t>(programBanks & 0xFF),
                                                    static_cast<uint8_t>(characterBanks8),
                                                    flags6};
    if (programBanks > 255) {  // NES 2.0 sizes
      bytes[7] = 0x08;
      bytes[9] = static_cast<uint8_t>(programBanks >> 8);
    }
    SelectBoard(ParseCartridgeHeader(bytes));
    for (int32_t bank = 0; bank < programBanks; ++bank) {
      const auto mark = static_cast<uint8_t>(bank);
      PlaceProgramRom(bank * kBank16, std::vector<uint8_t>{mark});
      PlaceProgramRom(bank * kBank16 + kBank16 - 1, std::vector<uint8_t>{mark});
    }
    for (int32_t bank = 0; bank < characterBanks8 * 2; ++bank)
      PlaceCharacterRom(bank * kBank4, std::vector<uint8_t>{static_cast<uint8_t>(0x80 + bank)});
  }

  // One register through the serial port: five writes, low bit first.
  static void Load(int32_t address, int value) {
    for (int bit = 0; bit < 5; ++bit) {
      int32_t at = address;
      CpuWrite(at, static_cast<int16_t>((value >> bit) & 1));
    }
  }

  static int Read(int32_t address) {
    int32_t at = address;
    return CpuRead(at);
  }
  static int Pattern(int32_t address) { return ReadStoreAt(PictureSpot(address)); }
};

TEST_F(Mmc1Test, PowersOnWithTheLastBankFixedAtC000) {
  Insert(16, 4);
  EXPECT_EQ(Read(0x8000), 0);
  EXPECT_EQ(Read(0xC000), 15);
  EXPECT_EQ(Read(0xFFFF), 15);
  EXPECT_EQ(Pattern(0x0000), 0x80);
  EXPECT_EQ(Pattern(0x1000), 0x81);
}

TEST_F(Mmc1Test, RegistersSelectTheWindowsOfEachMode) {
  struct Case {
    int control;
    int program;
    int character0;
    int character1;
    int at8000;  // the program bank read at $8000, and at $C000
    int atC000;
    int at0000;  // the character bank read at $0000, and at $1000
    int at1000;
  };
  const Case cases[] = {
      {0x0C, 5, 0, 0, 5, 15, 0x80, 0x81},   // last bank fixed
      {0x08, 5, 0, 0, 0, 5, 0x80, 0x81},    // first bank fixed
      {0x00, 5, 0, 0, 4, 5, 0x80, 0x81},    // 32 KB: the low bit ignored
      {0x04, 6, 0, 0, 6, 7, 0x80, 0x81},    // 32 KB, mode 1
      {0x0C, 21, 0, 0, 5, 15, 0x80, 0x81},  // bit 4 is not a program bank bit
      {0x1C, 0, 3, 6, 0, 15, 0x83, 0x86},   // two 4 KB banks
      {0x0C, 0, 3, 6, 0, 15, 0x82, 0x83},   // one 8 KB bank: bank 0's low bit ignored
      {0x1C, 0, 9, 10, 0, 15, 0x81, 0x82},  // character banks wrap to 8
  };
  for (const Case& c : cases) {
    Insert(16, 4);
    Load(0x8000, c.control);
    Load(0xE000, c.program);
    Load(0xA000, c.character0);
    Load(0xC000, c.character1);
    EXPECT_EQ(Read(0x8000), c.at8000) << c.control << " " << c.program;
    EXPECT_EQ(Read(0xBFFF), c.at8000) << c.control << " " << c.program;
    EXPECT_EQ(Read(0xC000), c.atC000) << c.control << " " << c.program;
    EXPECT_EQ(Pattern(0x0000), c.at0000) << c.control << " " << c.character0;
    EXPECT_EQ(Pattern(0x1000), c.at1000) << c.control << " " << c.character1;
  }
}

TEST_F(Mmc1Test, ProgramBanksWrapToTheRomSize) {
  Insert(8, 1);
  Load(0xE000, 13);
  EXPECT_EQ(Read(0x8000), 5);
  EXPECT_EQ(Read(0xC000), 7);
}

// The reset bit empties the port at once and puts program mode 3 back.
TEST_F(Mmc1Test, AWriteWithBit7ResetsThePort) {
  Insert(16, 4);
  Load(0x8000, 0x08);  // first bank fixed
  Load(0xE000, 3);
  ASSERT_EQ(Read(0xC000), 3);
  for (int bit = 0; bit < 3; ++bit) {
    int32_t at = 0xE000;
    CpuWrite(at, 1);
  }
  int32_t at = 0x8000;
  CpuWrite(at, 0x80);
  EXPECT_EQ(Read(0xC000), 15);  // mode 3 again
  EXPECT_EQ(Read(0x8000), 3);
  Load(0xE000, 2);  // five fresh bits, none of the three before
  EXPECT_EQ(Read(0x8000), 2);
}

TEST_F(Mmc1Test, ControlSelectsTheArrangement) {
  struct Case {
    int control;
    int16_t mirroring;
    int32_t sameAs2000;  // a name-table address that is $2000's byte
  };
  const Case cases[] = {{0x0C, kMirrorSingleLower, 0x2C00},
                        {0x0D, kMirrorSingleUpper, -1},
                        {0x0E, kMirrorVertical, 0x2800},
                        {0x0F, kMirrorHorizontal, 0x2400}};
  Insert(16, 4, 0x11);
  EXPECT_EQ(board.mirroring, kMirrorVertical);  // the header's until control is loaded
  for (const Case& c : cases) {
    const int32_t changes = BoardChangeCount();
    Load(0x8000, c.control);
    EXPECT_EQ(board.mirroring, c.mirroring) << c.control;
    EXPECT_GT(BoardChangeCount(), changes) << c.control;
    if (c.sameAs2000 > 0) {
      EXPECT_EQ(MapNameTable(c.sameAs2000), MapNameTable(0x2000)) << c.control;
    } else {
      EXPECT_EQ(MapNameTable(0x2000), 0x2400);
      EXPECT_EQ(MapNameTable(0x2C00), 0x2400);
    }
  }
}

TEST_F(Mmc1Test, WorkRamIsInTheStoreUnlessSwitchedOff) {
  Insert(16, 4);
  int32_t at = 0x6001;
  CpuWrite(at, 0x5A);
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, kWorkRamStoreOffset + 1), 0x5A);
  EXPECT_EQ(Read(0x6001), 0x5A);
  Load(0xE000, 0x10);
  EXPECT_EQ(Read(0x6001), 0);
  at = 0x6001;
  CpuWrite(at, 0x77);
  Load(0xE000, 0x00);
  EXPECT_EQ(Read(0x6001), 0x5A);
}

// SUROM: bit 4 of character bank 0 moves both windows into the upper half.
TEST_F(Mmc1Test, A512KilobyteRomTakesItsHalfFromCharacterBank0) {
  Insert(32, 0);
  EXPECT_EQ(Read(0xC000), 15);
  Load(0xA000, 0x10);
  EXPECT_EQ(Read(0x8000), 16);
  EXPECT_EQ(Read(0xC000), 31);
  Load(0xE000, 4);
  EXPECT_EQ(Read(0x8000), 20);
}

// Character RAM takes $2007 writes; character ROM keeps its bytes.
TEST_F(Mmc1Test, PatternWritesReachCharacterRamOnly) {
  for (int characterBanks : {0, 4}) {
    Insert(16, characterBanks);
    const int before = Pattern(0x0010);
    int32_t at = 0x2006;
    CpuWrite(at, 0x00);
    at = 0x2006;
    CpuWrite(at, 0x10);
    at = 0x2007;
    CpuWrite(at, 0x3C);
    EXPECT_EQ(Pattern(0x0010), characterBanks == 0 ? 0x3C : before) << characterBanks;
  }
}

// A write on the cycle right after another is ignored, whatever it holds;
// one two cycles later, or the first of the next frame, is taken.
TEST_F(Mmc1Test, AWriteOnTheCycleAfterAnotherIsIgnored) {
  struct Case {
    const char* name;
    int32_t secondCycle;  // the first write, $80, is on cycle 100
    bool frameEndBetween;
    bool secondTaken;
  };
  const Case cases[] = {{"NextCycle", 101, false, false},
                        {"TwoCyclesLater", 102, false, true},
                        {"NextFrame", 101, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Insert(16, 4);
    WriteCartridge(0x8000, 0x80, 100);
    if (c.frameEndBetween) EndBoardFrame();
    WriteCartridge(0xE000, 0x01, c.secondCycle);
    // Four bits of 0: with the 1 taken they complete program bank 1.
    for (int bit = 0; bit < 4; ++bit) WriteCartridge(0xE000, 0, 200 + 10 * bit);
    EXPECT_EQ(Read(0x8000), c.secondTaken ? 1 : 0);
  }
}

}  // namespace
}  // namespace quazmir
