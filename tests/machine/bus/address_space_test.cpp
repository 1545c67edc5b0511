/*
 * Drives the processor's bus with single reads and writes and checks what each one leaves behind
 * in the shared ppu, controllers and board state and in the store files. Most tests seed that
 * state or the files directly, make the access through Read, Write, CpuRead or CpuWrite, then
 * compare the value returned with the side effects. The order of accesses matters in many of them,
 * because the status, scroll, address, picture data and joypad registers all change on access. The
 * last two tests turn on the true picture, which decodes the same registers differently.
 */
#include "machine/bus/address_space.h"

#include <vector>

#include "machine/board/board.h"
#include "machine/cpu/processor_access.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "support/machine/cpu_fixture.h"

namespace quazmir {
namespace {

using test::CpuTest;

TEST_F(CpuTest, WorkRamRepeatsEveryTwoKilobytes) {
  Poke(0x0000, 0x5A);
  EXPECT_EQ(Read(0x0800), 0x5A);
  EXPECT_EQ(Read(0x1000), 0x5A);
  EXPECT_EQ(Read(0x1800), 0x5A);
  int32_t address = 0x1FFF;
  CpuWrite(address, 0xA5);
  // The address is passed by reference and comes back reduced to the 2 KB that exist: $1FFF keeps
  // its low eleven bits, $07FF.
  EXPECT_EQ(address, 0x07FF);  // folded in place for the caller
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x07FF), 0xA5);
}

// The eight registers repeat up to $3FFF, so only the low three address bits choose one: $3FFA
// ends in 2 and becomes $2002, $2FF8 ends in 0 and becomes $2000. The read returns the status as
// it was before bit 7 is cleared, hence $C0 returned and $40 left.
TEST_F(CpuTest, RegisterMirrorsFoldInPlace) {
  ppu.status = 0xC0;
  int32_t address = 0x3FFA;
  EXPECT_EQ(CpuRead(address), 0xC0);
  EXPECT_EQ(address, 0x2002);
  EXPECT_EQ(ppu.status, 0x40);
  address = 0x2FF8;
  CpuWrite(address, 0x90);
  EXPECT_EQ(address, 0x2000);
  EXPECT_EQ(ppu.control, 0x90);
}

TEST_F(CpuTest, UnmappedAndWriteOnlyAddressesReadZero) {
  // The registers get values other than zero first, so a zero read below cannot simply be their
  // content.
  Write(0x2000, 0x11);
  Write(0x2001, 0x22);
  Write(0x2003, 0x33);
  Poke(0x8000, 0x77);
  for (int32_t address : {0x2000, 0x2001, 0x2003, 0x2005, 0x2006, 0x4000, 0x4015, 0x5000, 0x6000,
                          0x7FFF, 0x10000, 0x1FFFF}) {
    EXPECT_EQ(Read(address), 0) << "address " << address;
  }
  EXPECT_EQ(ppu.control, 0x11);
  EXPECT_EQ(ppu.mask, 0x22);
  EXPECT_EQ(ppu.spriteAddress, 0x33);
  // The counter would show any store write from these addresses, even one that landed away from
  // the single ROM byte checked afterwards.
  const int64_t writes = fileCounters.writes;
  for (int32_t address : {0x8000, 0xA000, 0xC000, 0xE000, 0x2002, 0x4000, 0x6000, 0x10000}) {
    Write(address, 0x01);
  }
  EXPECT_EQ(fileCounters.writes, writes);
  EXPECT_EQ(Read(0x8000), 0x77);  // the cartridge ROM never changes
}

TEST_F(CpuTest, ProgramRomReadsTheByteForTheAddress) {
  Poke(0x8000, 0x01);
  Poke(0xC123, 0x02);
  Poke(0xFFFF, 0x03);
  EXPECT_EQ(Read(0x8000), 0x01);
  EXPECT_EQ(Read(0xC123), 0x02);
  EXPECT_EQ(Read(0xFFFF), 0x03);
}

TEST_F(CpuTest, StatusReadClearsVblankAndTheScrollPair) {
  ppu.status = 0xC0;
  // -1 means the first write of a pair has been made and the second is awaited; 0 means the next
  // write is a first one.
  ppu.writeToggle = -1;
  EXPECT_EQ(Read(0x2002), 0xC0);
  EXPECT_EQ(ppu.writeToggle, 0);
  EXPECT_EQ(Read(0x2002), 0x40);  // the sprite-0 flag stays
}

// BIT copies bit 7 of its operand into N. N set while the status ends at 0 shows that the
// instruction saw the value from before its own read cleared the flag, and that the register was
// read through the bus with its side effects.
TEST_F(CpuTest, BitInstructionReadsStatusLikeAnyRead) {
  PokeBytes(0xC000, {0x2C, 0x02, 0x20});  // BIT $2002
  cpu.pc = 0xC000;
  cpu.a = 0;
  ppu.status = 0x80;
  ppu.writeToggle = -1;
  Step();
  EXPECT_EQ(ppu.status, 0x00);
  EXPECT_EQ(ppu.writeToggle, 0);
  EXPECT_NE(cpu.p & kFlagN, 0);
}

TEST_F(CpuTest, ScrollPairAlternates) {
  ppu.scrollY = 7;
  Write(0x2005, 10);
  // A rejected value still uses up its turn. If it did not, the 20 written next would be taken as
  // the vertical scroll instead of the horizontal.
  Write(0x2005, 250);  // out of range: the vertical scroll keeps its value
  EXPECT_EQ(ppu.scrollX, 10);
  EXPECT_EQ(ppu.scrollY, 7);
  Write(0x2005, 20);
  Write(0x2005, 239);
  EXPECT_EQ(ppu.scrollX, 20);
  EXPECT_EQ(ppu.scrollY, 239);
  EXPECT_EQ(ppu.writeToggle, 0);
}

// Without the true picture there is no high or low turn: each write moves the old low byte up and
// puts the new one below it, so $2108 followed by $3F gives $083F.
TEST_F(CpuTest, AddressWritesShiftTheLowByteUp) {
  Write(0x2006, 0x21);
  Write(0x2006, 0x08);
  EXPECT_EQ(ppu.vramAddress, 0x2108);
  Write(0x2006, 0x3F);
  EXPECT_EQ(ppu.vramAddress, 0x083F);
}

TEST_F(CpuTest, PictureDataReadsArePrimedOnce) {
  WriteStore(StoreFile::PictureMemory, 0x0123, 0x11);
  WriteStore(StoreFile::PictureMemory, 0x0124, 0x22);
  WriteStore(StoreFile::PictureMemory, 0x0144, 0x33);
  Write(0x2006, 0x01);
  Write(0x2006, 0x23);
  // The first read after the address is set returns the byte but leaves the address at $0123, so
  // the second read returns it again and only then advances.
  EXPECT_EQ(Read(0x2007), 0x11);
  EXPECT_EQ(Read(0x2007), 0x11);
  EXPECT_EQ(ppu.vramAddress, 0x0124);
  ppu.control = 0x04;  // steps of 32
  EXPECT_EQ(Read(0x2007), 0x22);
  EXPECT_EQ(Read(0x2007), 0x33);
  // Each primed read fetches first and steps afterwards: $0124 gives $22, $0144 gives $33, and the
  // address ends 32 further at $0164.
  EXPECT_EQ(ppu.vramAddress, 0x0164);
}

TEST_F(CpuTest, PictureDataWritesAdvance) {
  Write(0x2006, 0x3F);
  Write(0x2006, 0x00);
  Write(0x2007, 0x0F);
  Write(0x2007, 0x30);
  EXPECT_EQ(ReadStore(StoreFile::PictureMemory, 0x3F00), 0x0F);
  EXPECT_EQ(ReadStore(StoreFile::PictureMemory, 0x3F01), 0x30);
  ppu.control = 0x04;
  // The byte lands at $3F02 before the step of 32 is added, which leaves $3F22.
  Write(0x2007, 0x16);
  EXPECT_EQ(ReadStore(StoreFile::PictureMemory, 0x3F02), 0x16);
  EXPECT_EQ(ppu.vramAddress, 0x3F22);
}

// Addresses past $3FFF repeat the picture memory, also from $8000 up.
TEST_F(CpuTest, PictureAddressesFoldIntoSixteenKilobytes) {
  for (int32_t high : {0x40, 0x80, 0xC0}) {
    Write(0x2006, static_cast<int16_t>(high));
    Write(0x2006, 0x10);
    Write(0x2007, static_cast<int16_t>(high));
    EXPECT_EQ(ReadStore(StoreFile::PictureMemory, 0x0010), high);
    // The address register itself is folded, not just the store offset: $4010 ends as $0011, not
    // $4011.
    EXPECT_EQ(ppu.vramAddress, 0x0011);
  }
  ppu.vramAddress = 0x8010;
  // Marked as primed by hand, since no address write or earlier read came before it; the $C0
  // expected is what the last pass stored.
  ppu.readPrimed = 1;
  EXPECT_EQ(Read(0x2007), 0xC0);
}

// Mode 0 drops address bit $0400, so $2C05 lands at $2805; mode 1 drops bit $0800, so it lands at
// $2405; mode 2 keeps all four tables apart. Addresses outside $2000-$2FFF are not folded by any
// of them here.
struct MirrorCase {
  int16_t mirroring;
  int32_t written;
  int32_t stored;
};
const MirrorCase kMirrorCases[] = {
    {0, 0x2005, 0x2005}, {0, 0x2405, 0x2005}, {0, 0x2805, 0x2805}, {0, 0x2C05, 0x2805},
    {1, 0x2405, 0x2405}, {1, 0x2805, 0x2005}, {1, 0x2C05, 0x2405}, {2, 0x2C05, 0x2C05},
    {0, 0x3005, 0x3005}, {1, 0x3F05, 0x3F05}, {0, 0x0405, 0x0405}, {1, 0x0805, 0x0805},
};

TEST_F(CpuTest, NameTablesFollowTheMirroring) {
  for (const MirrorCase& c : kMirrorCases) {
    board.mirroring = c.mirroring;
    // Several cases share a target, $2005 among them, so it is cleared to keep an earlier $5C from
    // passing for this write.
    WriteStore(StoreFile::PictureMemory, c.stored, 0x00);
    ppu.vramAddress = c.written;
    Write(0x2007, 0x5C);
    EXPECT_EQ(ReadStore(StoreFile::PictureMemory, c.stored), 0x5C)
        << "mirroring " << c.mirroring << " address " << c.written;
    ppu.vramAddress = c.stored;
    // An unprimed read returns the byte at the address just set, without moving on.
    ppu.readPrimed = 0;
    EXPECT_EQ(Read(0x2007), 0x5C);
    WriteStore(StoreFile::PictureMemory, c.stored, 0x00);
  }
}

// Sprite data steps by 1 or 32 under the same control bit as picture data, within one byte: $FF
// plus $20 is $11F, kept as $1F. Reads advance the address as well.
TEST_F(CpuTest, SpriteDataAdvancesAndWraps) {
  ppu.spriteAddress = 0xFF;
  Write(0x2004, 0x42);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0xFF), 0x42);
  EXPECT_EQ(ppu.spriteAddress, 0x00);
  ppu.spriteAddress = 0xFF;
  ppu.control = 0x04;
  Write(0x2004, 0x43);
  EXPECT_EQ(ppu.spriteAddress, 0x1F);
  ppu.control = 0;
  WriteStore(StoreFile::SpriteMemory, 0x1F, 0x44);
  EXPECT_EQ(Read(0x2004), 0x44);
  EXPECT_EQ(ppu.spriteAddress, 0x20);
}

TEST_F(CpuTest, SpriteTransferCopiesAWholePage) {
  // The two patterns differ at every index, so the second transfer has to replace all 256 bytes to
  // pass.
  for (int i = 0; i < 256; ++i) {
    Poke(0x0200 + i, static_cast<uint8_t>(i ^ 0x5A));
    Poke(0xC000 + i, static_cast<uint8_t>(255 - i));
  }
  ppu.spriteAddress = 0x80;  // the copy starts at 0 whatever it holds
  Write(0x4014, 0x02);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ReadStore(StoreFile::SpriteMemory, i), i ^ 0x5A) << i;
  EXPECT_EQ(ppu.spriteAddress, 0x80);
  Write(0x4014, 0xC0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ReadStore(StoreFile::SpriteMemory, i), 255 - i) << i;
}

// The copy reads through the full decoding: a page of registers reads
// $2002 (and its mirrors) with their side effects.
TEST_F(CpuTest, SpriteTransferFromRegistersHasReadSideEffects) {
  // The copy runs upward: byte $02 reads $2002 and gets $C0, clearing bit 7, so byte $0A, read
  // from its mirror $200A, gets $40.
  ppu.status = 0xC0;
  Write(0x4014, 0x20);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x02), 0xC0);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0x0A), 0x40);
  EXPECT_EQ(ppu.status, 0x40);
}

TEST_F(CpuTest, JoypadReportSequence) {
  // Buttons are reported from bit 0 up, so the binary literal reads right to left against the
  // expected list.
  controllers.buttons1 = 0b10100101;  // A, Select, Down, Right
  controllers.buttons2 = 0b01011010;  // B, Start, Up, Left
  Write(0x4016, 1);
  Write(0x4016, 0);
  int16_t expected1[26] = {1, 0, 1, 0, 0, 1, 0, 1};  // reads 1-8: the buttons
  int16_t expected2[26] = {0, 1, 0, 1, 1, 0, 1, 0};
  expected2[18] = 1;  // read 19 on $4017
  expected1[19] = 1;  // read 20 on $4016
  expected1[25] = 1;  // read 26: the report starts again
  for (int read = 0; read < 26; ++read) {
    EXPECT_EQ(Read(0x4016), expected1[read]) << "read " << read + 1;
    EXPECT_EQ(Read(0x4017), expected2[read]) << "read " << read + 1;
  }
  // The report is 25 reads long, so the 26th read is its first again and leaves position 1.
  EXPECT_EQ(controllers.readPosition1, 1);
  EXPECT_EQ(controllers.readPosition2, 1);
}

// One strobe line reaches both joypads; $4017 strobes nothing.
TEST_F(CpuTest, StrobeReachesBothJoypads) {
  controllers.readPosition1 = 5;
  controllers.readPosition2 = 9;
  Write(0x4016, 1);
  // -1 is the position held while the strobe is high; the low write that follows a high one moves
  // it to 0.
  EXPECT_EQ(controllers.readPosition1, -1);
  EXPECT_EQ(controllers.readPosition2, -1);
  controllers.buttons1 = 0x01;
  EXPECT_EQ(Read(0x4016), 0);  // while the strobe is high: 0, then the first bit
  EXPECT_EQ(Read(0x4016), 1);
  Write(0x4016, 1);
  Write(0x4016, 0);
  EXPECT_EQ(controllers.readPosition1, 0);
  EXPECT_EQ(controllers.readPosition2, 0);
  Write(0x4016, 0);  // a second low write keeps the positions
  Read(0x4016);
  Write(0x4016, 0);
  EXPECT_EQ(controllers.readPosition1, 1);
  for (int16_t value : std::initializer_list<int16_t>{0x40, 0xC0, 0x01, 0x00}) Write(0x4017, value);
  EXPECT_EQ(controllers.readPosition1, 1);
  EXPECT_EQ(controllers.readPosition2, 0);
}

// With the true picture, $2000, $2005 and $2006 reach the console's own
// registers, $2006 through the toggle $2005 uses and a $2002 read clears.
TEST_F(CpuTest, TruePictureWritesReachTheAddressRegisters) {
  struct Access {
    int32_t address;
    int16_t value;  // -1: a read
  };
  // In the scroll pair, $7D gives coarse X 15 and fine X 5, and $5E gives coarse Y 11 and fine Y
  // 6; packed into t that is $616F. v stays 0 there, as it is loaded from t only by the second
  // write of an address pair.
  const struct {
    const char* name;
    std::vector<Access> accesses;
    int16_t t, v, fineX;
    int32_t vramAddress;
  } cases[] = {
      {"name table", {{0x2000, 0x03}}, 0x0C00, 0, 0, 0},
      {"scroll pair", {{0x2005, 0x7D}, {0x2005, 0x5E}}, 0x616F, 0, 5, 0},
      {"address pair", {{0x2006, 0x3F}, {0x2006, 0x10}}, 0x3F10, 0x3F10, 0, 0x3F10},
      {"address high byte's bit 14 cleared",
       {{0x2006, 0xFF}, {0x2006, 0x00}},
       0x3F00,
       0x3F00,
       0,
       0x3F00},
      {"one address write waits for its pair", {{0x2006, 0x21}}, 0x2100, 0, 0, 0},
      {"scroll then address share the toggle",
       {{0x2005, 0x08}, {0x2006, 0x24}},
       0x0024,
       0x0024,
       0,
       0x0024},
      {"a status read restarts the pair",
       {{0x2006, 0x21}, {0x2002, -1}, {0x2006, 0x22}, {0x2006, 0x08}},
       0x2208,
       0x2208,
       0,
       0x2208},
      {"the games' mid-frame four",
       {{0x2006, 0x04}, {0x2005, 0x28}, {0x2005, 0x13}, {0x2006, 0xA2}},
       0x04A2,
       0x04A2,
       3,
       0x04A2},
  };
  for (const auto& c : cases) {
    // Each case starts from a cleared toggle and empty t and v, so a half-finished pair cannot
    // leak into the next one.
    ppu = {};
    truePicture = true;
    for (const Access& access : c.accesses) {
      if (access.value < 0) {
        Read(access.address);
      } else {
        Write(access.address, access.value);
      }
    }
    EXPECT_EQ(ppu.t, c.t) << c.name;
    EXPECT_EQ(ppu.v, c.v) << c.name;
    EXPECT_EQ(ppu.fineX, c.fineX) << c.name;
    EXPECT_EQ(ppu.vramAddress, c.vramAddress) << c.name;
  }
}

// The palette's mirrors and $3000-$3EFF, for reads and writes through
// $2007 with the true picture; without it every address is stored as is.
TEST_F(CpuTest, TruePicturePaletteAndNameTableMirrors) {
  // The palette repeats every 32 bytes, so $3FE3 lands at $3F03, and $3F10, $3F14, $3F18 and $3F1C
  // also share the entries 16 below them. $3F11 keeps its own entry.
  const struct {
    int32_t written;
    int32_t stored;
  } cases[] = {
      {0x3F10, 0x3F00}, {0x3F14, 0x3F04}, {0x3F18, 0x3F08}, {0x3F1C, 0x3F0C}, {0x3F11, 0x3F11},
      {0x3F2C, 0x3F0C}, {0x3FE3, 0x3F03}, {0x3123, 0x2123}, {0x3EFF, 0x2EFF},
  };
  // With four separate tables, $2EFF is not folded again by the name table mirroring, so only the
  // mirrors under test move an address.
  board.mirroring = kMirrorFourScreen;
  for (const bool option : {true, false}) {
    truePicture = option;
    for (const auto& c : cases) {
      const int32_t stored = option ? c.stored : c.written;
      WriteStore(StoreFile::PictureMemory, stored, 0);
      ppu.writeToggle = 0;
      Write(0x2006, static_cast<int16_t>(c.written >> 8));
      Write(0x2006, static_cast<int16_t>(c.written & 0xFF));
      Write(0x2007, 0x2A);
      EXPECT_EQ(ReadStore(StoreFile::PictureMemory, stored), 0x2A) << std::hex << c.written;
      // A value other than the $2A just written proves that the read fetches from the store at the
      // mirrored address.
      WriteStore(StoreFile::PictureMemory, stored, 0x15);
      ppu.writeToggle = 0;
      Write(0x2006, static_cast<int16_t>(c.written >> 8));
      Write(0x2006, static_cast<int16_t>(c.written & 0xFF));
      // This read only primes the data port; its result is dropped and the next one is compared.
      Read(0x2007);
      EXPECT_EQ(Read(0x2007), 0x15) << std::hex << c.written;
    }
  }
}

}  // namespace
}  // namespace quazmir
