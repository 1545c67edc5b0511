// The boards of one register written at $8000-$FFFF (UxROM, CNROM, AxROM,
// BNROM, GxROM): for each, a write and the banks every window reads then.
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
constexpr int32_t kBank8 = 8192;
constexpr int kRam = -1;     // the window is character RAM
constexpr int kHeader = -1;  // the arrangement is the header's

class BoardSwitchesTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    OpenStoreFiles();
  }
  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // Every 16 KB program bank starts and ends with its number, every 8 KB
  // character bank starts with $80 plus its number; character RAM (no
  // banks) holds $55 at $0000.
  static void Insert(int mapper, int programBanks, int characterBanks) {
    std::array<uint8_t, kCartridgeHeaderSize> bytes{
        'N',
        'E',
        'S',
        0x1A,
        static_cast<uint8_t>(programBanks),
        static_cast<uint8_t>(characterBanks),
        static_cast<uint8_t>(((mapper & 0x0F) << 4) | 0x01),
        static_cast<uint8_t>(mapper & 0xF0)};
    SelectBoard(ParseCartridgeHeader(bytes));
    for (int bank = 0; bank < programBanks; ++bank) {
      const std::vector<uint8_t> mark{static_cast<uint8_t>(bank)};
      PlaceProgramRom(bank * kBank16, mark);
      PlaceProgramRom(bank * kBank16 + kBank16 - 1, mark);
    }
    for (int bank = 0; bank < characterBanks; ++bank)
      PlaceCharacterRom(bank * kBank8, std::vector<uint8_t>{static_cast<uint8_t>(0x80 + bank)});
    if (characterBanks == 0) WriteStoreAt(PictureSpot(0), uint8_t{0x55});
  }

  static int Read(int32_t address) {
    int32_t at = address;
    return CpuRead(at);
  }
};

TEST_F(BoardSwitchesTest, AWriteSelectsTheBanksOfEachWindow) {
  struct Case {
    int mapper;
    int programBanks;  // 16 KB
    int characterBanks;
    int value;
    int at8000;  // the 16 KB program banks read at $8000 and $C000
    int atC000;
    int at0000;  // the character bank read at $0000, kRam for RAM
    int mirroring;
  };
  const Case cases[] = {
      {2, 8, 0, 0, 0, 7, kRam, kHeader},                   // UxROM at power-on
      {2, 8, 0, 5, 5, 7, kRam, kHeader},                   //
      {2, 8, 0, 13, 5, 7, kRam, kHeader},                  // the bank wraps to the size
      {3, 2, 4, 2, 0, 1, 2, kHeader},                      // CNROM
      {3, 1, 4, 7, 0, 0, 3, kHeader},                      // 16 KB repeats; bank 7 wraps to 3
      {7, 8, 0, 0x02, 4, 5, kRam, kMirrorSingleLower},     // AxROM
      {7, 8, 0, 0x13, 6, 7, kRam, kMirrorSingleUpper},     //
      {7, 4, 0, 0x07, 2, 3, kRam, kMirrorSingleLower},     // bank 7 of 2 is bank 1
      {7, 32, 0, 0x0F, 30, 31, kRam, kMirrorSingleLower},  // 512 KB: four bits
      {7, 32, 0, 0x19, 18, 19, kRam, kMirrorSingleUpper},  //
      {7, 16, 0, 0x0B, 6, 7, kRam, kMirrorSingleLower},    // bank 11 of 8 is bank 3
      {34, 8, 0, 3, 6, 7, kRam, kHeader},                  // BNROM
      {34, 8, 0, 6, 4, 5, kRam, kHeader},                  //
      {66, 8, 4, 0x21, 4, 5, 1, kHeader},                  // GxROM
      {66, 8, 4, 0x13, 2, 3, 3, kHeader},                  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mapper " << c.mapper << " value " << c.value);
    Insert(c.mapper, c.programBanks, c.characterBanks);
    int32_t at = 0x8000 + c.value * 0x123;  // any address of the range
    CpuWrite(at, static_cast<int16_t>(c.value));
    EXPECT_EQ(Read(0x8000), c.at8000);
    EXPECT_EQ(Read(0xBFFF), c.at8000);
    EXPECT_EQ(Read(0xC000), c.atC000);
    EXPECT_EQ(Read(0xFFFF), c.atC000);
    EXPECT_EQ(ReadStoreAt(PictureSpot(0)), c.at0000 == kRam ? 0x55 : 0x80 + c.at0000);
    EXPECT_EQ(board.mirroring, c.mirroring == kHeader ? kMirrorVertical : c.mirroring);
  }
}

// Character ROM keeps its bytes against $2007; RAM takes them.
TEST_F(BoardSwitchesTest, PatternWritesReachCharacterRamOnly) {
  for (const auto& [mapper, characterBanks] : {std::pair{2, 0}, std::pair{3, 4}}) {
    Insert(mapper, 2, characterBanks);
    const int before = ReadStoreAt(PictureSpot(0x0123));
    for (const auto& [address, value] :
         {std::pair{0x2006, 0x01}, std::pair{0x2006, 0x23}, std::pair{0x2007, 0x3C}}) {
      int32_t at = address;
      CpuWrite(at, static_cast<int16_t>(value));
    }
    EXPECT_EQ(ReadStoreAt(PictureSpot(0x0123)), characterBanks == 0 ? 0x3C : before) << mapper;
  }
}

// Work RAM answers only when the header gives the cartridge some.
TEST_F(BoardSwitchesTest, WorkRamFollowsTheHeader) {
  for (const bool battery : {false, true}) {
    std::array<uint8_t, kCartridgeHeaderSize> bytes{
        'N', 'E', 'S', 0x1A, 2, 0, static_cast<uint8_t>(0x20 | (battery ? 0x02 : 0))};
    SelectBoard(ParseCartridgeHeader(bytes));
    int32_t at = 0x7FFF;
    CpuWrite(at, 0x42);
    EXPECT_EQ(Read(0x7FFF), battery ? 0x42 : 0) << battery;
  }
}

}  // namespace
}  // namespace quazmir
