/*
 * Runs the cartridge loader on images built in memory and checks what it leaves behind. A test
 * writes an image to the test drive, calls Load, which turns the loader's end of the program into
 * a status, and then compares the store files with slices of the same image. Other checks look at
 * the board's state, the pixels of the loader's message and bar, and the text on standard error.
 * The store stays open after a successful load, so tests call CloseStoreFiles before they read its
 * files back from the drive.
 */
#include "program/cartridge/cartridge_loader.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/host/program_end.h"
#include "platform/vga/display.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "program/program_hooks.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"
#include "toolkit/fonts.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The units in which the header counts: byte 4 in program banks of 16 KB, byte 5 in character
// banks of 8 KB. A header of 2 and 1 therefore claims 16 + 32768 + 8192 = 40976 bytes.
constexpr int kBank = 16384;
constexpr int kCharacterRom = 8192;

// An iNES image: header, optional trainer, program banks, character ROM.
// Every byte of the body is a distinct pattern of its file offset, so a
// byte read from the wrong place shows.
Bytes Cartridge(uint8_t programBanks, uint8_t flags6, int bodyBytes) {
  // Byte 5 is set to one character bank here, so a test that needs another count overwrites
  // image[5] afterwards. The counts and bodyBytes are independent, which is how tests build files
  // shorter or longer than their header claims.
  Bytes image = {'N', 'E', 'S', 0x1A, programBanks, 1, flags6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < bodyBytes; ++i) {
    const int offset = 16 + i;
    // The second term keeps bytes 256 apart from being equal, since 256 * 7 is 0 in the low eight
    // bits. Offset 16 gives 112, and offset 272 gives 1904 + 13 = 1917, which is 125 after the
    // mask.
    image.push_back(static_cast<uint8_t>((offset * 7 + (offset >> 8) * 13) & 0xFF));
  }
  return image;
}

// The range must lie inside the bytes: from + count may equal the size but not pass it, and
// nothing here checks that. Callers that cannot be sure of a file's length assert it first.
Bytes Slice(const Bytes& bytes, size_t from, size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

class CartridgeLoaderTest : public test::QuazmirTest {
 protected:
  // The base class comes first because LoadFonts needs the drive it prepares. The glyphs are
  // loaded here because the tests find the loader's messages by counting coloured pixels.
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallProgramHooks();
    SetVideoMode(VideoMode::Vga640x480);
    recovery.titleShown = true;
    LoadFonts();
  }

  void LoadFonts() {
    for (const char* font : {"FONT0000.DSF", "FONT0001.DSF"}) {
      // copy_file without options fails when the target exists, so a second SetUp within one test
      // works only on a drive that has been emptied.
      fs::copy_file(fs::path(QUAZMIR_COMPANION_DIR) / font, DrivePath(font));
    }
    OpenFile(kFont0Handle, "FONT0000.DSF", FileMode::Binary);
    OpenFile(kFont1Handle, "FONT0001.DSF", FileMode::Binary);
    // The glyphs are read through the two handles, so both files have to be open at this call and
    // can be closed right after it.
    LoadFontGlyphs();
    CloseFile(kFont0Handle);
    CloseFile(kFont1Handle);
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    // Opening for output cuts an existing file to nothing, so a loop can reuse one name for images
    // of different lengths. The stream closes on return, which puts the bytes in the file before
    // the loader opens it.
    std::ofstream out(DrivePath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  Bytes ReadFile(const std::string& name) {
    // A file that cannot be opened reads as empty, the same as one of zero length. Tests that need
    // to tell the two apart ask fs::exists.
    std::ifstream in(DrivePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The exit status when the loader ends the program, -1 when it returns.
  int Load(const std::string& name) {
    // Only ProgramEnd is caught; another exception goes on to the test framework and fails the
    // test.
    try {
      LoadCartridge(name);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  static int CountColour(int colour, int x1, int y1, int x2, int y2) {
    return test::CountColour(colour, x1, y1, x2, y2);
  }

  // One hit is enough, and a directory of that name counts too. A refused load must leave this
  // false, so a loop that also has successful loads deletes their store files before the next
  // case.
  bool AnyStoreFileExists() {
    for (const char* name : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
      if (fs::exists(DrivePath(name))) return true;
    }
    return false;
  }
};

// Works the hash out apart from the loader, over the whole image with its header. The 32 digest
// bytes become 64 lower-case hex digits, and the encoder writes no terminating zero, so the string
// has exactly that length.
std::string Sha256Hex(const Bytes& bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  std::string text(BASE16_ENCODE_LENGTH(sizeof digest), '\0');
  base16_encode_update(text.data(), sizeof digest, digest);
  return text;
}

// Bytes past what the header claims are never read: a file padded with a
// megabyte more is read exactly as much as the file without it, loads the
// same store and has the same hash, the SHA-256 of the unpadded file.
TEST_F(CartridgeLoaderTest, NothingPastTheHeadersClaimIsRead) {
  struct Case {
    const char* name;
    uint8_t programBanks;
    uint8_t characterBanks;
    uint8_t flags6;
  };
  const Case cases[] = {
      {"a fixed board of 32 KB", 2, 1, 0x01},
      {"a fixed board of 16 KB", 1, 1, 0x00},
      {"a fixed board without character ROM", 2, 0, 0x00},
      {"a switching board", 8, 2, 0x10},
      {"a trainer", 2, 1, 0x04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bit 2 of byte 6 announces a trainer of 512 bytes between the header and the program banks.
    // It belongs to the header's claim, so the exact image has to include it.
    const int trainer = (c.flags6 & 0x04) != 0 ? 512 : 0;
    Bytes exact = Cartridge(c.programBanks, c.flags6,
                            trainer + c.programBanks * kBank + c.characterBanks * kCharacterRom);
    exact[5] = c.characterBanks;
    Bytes padded = exact;
    // The padding is 0xEE rather than the pattern, so a padding byte that reached the store would
    // normally differ from what the exact image put there.
    padded.resize(exact.size() + (1 << 20), 0xEE);
    std::vector<Bytes> stores;
    std::vector<size_t> reads;
    std::vector<std::string> hashes;
    for (const Bytes* image : {&exact, &padded}) {
      SetUp();  // a fresh drive C and state for each image
      WriteFile("GAME.NES", *image);
      size_t read = 0;
      // Sums the bytes of reads on the cartridge's handle alone, so font and store traffic does
      // not count.
      WatchFileOperations([&read](const FileOperationNote& note) {
        if (note.operation == FileOperation::Read && note.handle == kCartridgeHandle) {
          read += note.bytes;
        }
      });
      ASSERT_EQ(Load("GAME.NES"), -1);
      // The watcher holds a reference to read, which ends with this pass of the loop, so it is
      // taken off before then.
      WatchFileOperations(nullptr);
      CloseStoreFiles();
      reads.push_back(read);
      stores.push_back(ReadFile("PRGROM.tmp"));
      const Bytes picture = ReadFile("PPU-MEM.tmp");
      // Program and picture memory are joined into one run of bytes, so a single comparison covers
      // both files.
      stores.back().insert(stores.back().end(), picture.begin(), picture.end());
      hashes.push_back(loadedCartridgeHash);
    }
    EXPECT_EQ(reads[1], reads[0]);
    EXPECT_LE(reads[0], 2 * exact.size());  // the copy, then the hash
    EXPECT_EQ(stores[1], stores[0]);
    // Equal hashes alone would also pass if both were wrong in the same way, so the first is tied
    // to a hash worked out here.
    EXPECT_EQ(hashes[0], Sha256Hex(exact));
    EXPECT_EQ(hashes[1], hashes[0]);
  }
}

TEST_F(CartridgeLoaderTest, ThirtyTwoKilobyteCartridgeFillsTheWholeStore) {
  const Bytes image = Cartridge(2, 0x01, 2 * kBank + kCharacterRom);
  WriteFile("GAME.NES", image);
  ASSERT_EQ(Load("GAME.NES"), -1);

  EXPECT_TRUE(memoryStore.open);
  // The cartridge's own file is closed once loaded, while the store stays open for the machine.
  EXPECT_FALSE(IsOpen(kCartridgeHandle));
  EXPECT_EQ(board.mirroring, 1);
  CloseStoreFiles();
  EXPECT_EQ(ReadFile("PRGROM.tmp"), Slice(image, 16, 2 * kBank));
  const Bytes pictureMemory = ReadFile("PPU-MEM.tmp");
  ASSERT_EQ(pictureMemory.size(), 16384u);
  // The character ROM starts at file offset 16 + 2 * 16384 = 32784 and fills the lower 8 KB of
  // picture memory; the upper 8 KB must be zeros.
  EXPECT_EQ(Slice(pictureMemory, 0, kCharacterRom), Slice(image, 32784, kCharacterRom));
  EXPECT_EQ(Slice(pictureMemory, kCharacterRom, 8192), Bytes(8192, 0));
  EXPECT_EQ(ReadFile("NES-RAM.tmp"), Bytes(2048, 0));
  EXPECT_EQ(ReadFile("SPR-RAM.tmp"), Bytes(256, 0));
  // The loader's own message, and the file left as it was.
  EXPECT_GT(CountColour(1, 80, 256, 80 + 14 * 8 - 1, 271), 0);
  EXPECT_EQ(ReadFile("GAME.NES"), image);
}

// A switching board keeps the whole program ROM, its character ROM after
// the 16 KB of picture memory, and 8 KB of work RAM after the console's.
TEST_F(CartridgeLoaderTest, SwitchingBoardKeepsEveryBank) {
  Bytes image = Cartridge(8, 0x10, 8 * kBank + 2 * kCharacterRom);
  image[5] = 2;
  WriteFile("MMC1.NES", image);
  ASSERT_EQ(Load("MMC1.NES"), -1);
  CloseStoreFiles();
  EXPECT_EQ(ReadFile("PRGROM.tmp"), Slice(image, 16, 8 * kBank));
  const Bytes pictureMemory = ReadFile("PPU-MEM.tmp");
  ASSERT_EQ(pictureMemory.size(), 16384u + 2 * kCharacterRom);
  EXPECT_EQ(Slice(pictureMemory, 0, 16384), Bytes(16384, 0));
  // The character ROM starts at file offset 16 + 8 * 16384 = 131088 and lands behind the 16384
  // bytes of picture memory, which hold zeros.
  EXPECT_EQ(Slice(pictureMemory, 16384, 2 * kCharacterRom),
            Slice(image, 16 + 8 * kBank, 2 * kCharacterRom));
  EXPECT_EQ(ReadFile("NES-RAM.tmp"), Bytes(2048 + 8192, 0));
}

// Only the fixed board loads a header that claims more than the file holds.
TEST_F(CartridgeLoaderTest, SwitchingBoardRefusesAHeaderBeyondTheFile) {
  struct Case {
    uint8_t flags6;
    uint8_t flags7;
    uint8_t byte9;  // NES 2.0 size extension
    int status;
  };
  const Case cases[] = {
      {0x00, 0x00, 0x00, -1},                 // mapper 0: zeros for the rest
      {0x10, 0x00, 0x00, kStatusAfterError},  // mapper 1: 4 banks claimed, 2 there
      {0x10, 0x08, 0x01, kStatusAfterError},  // NES 2.0: 260 banks, past 512 KB
  };
  for (const Case& c : cases) {
    // The file has 16 + 32768 + 8192 = 40976 bytes, while its count of 4 program banks and 1
    // character bank claims 73744. In the NES 2.0 case the low half of byte 9 adds 256 banks to
    // the 4 in byte 4.
    Bytes image = Cartridge(4, c.flags6, 2 * kBank + kCharacterRom);
    image[7] = c.flags7;
    image[9] = c.byte9;
    WriteFile("LONG.NES", image);
    SetVideoMode(VideoMode::Vga640x480);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load("LONG.NES"), c.status) << int{c.flags6} << " " << int{c.flags7};
    const std::string error = testing::internal::GetCapturedStderr();
    if (c.status != -1) {
      EXPECT_EQ(error, "quazmir: Invalid ROM header, terminating program... (C:\\LONG.NES)\n");
      EXPECT_FALSE(AnyStoreFileExists());
    } else {
      CloseStoreFiles();
      // The accepted case leaves store files behind; if they stayed, AnyStoreFileExists would
      // report them for the refused cases that follow.
      DeleteStoreFiles();
    }
  }
}

TEST_F(CartridgeLoaderTest, SixteenKilobyteBankStandsInBothHalves) {
  const Bytes image = Cartridge(1, 0x00, kBank + kCharacterRom);
  WriteFile("SMALL.NES", image);
  ASSERT_EQ(Load("SMALL.NES"), -1);

  // The store is read by processor address, while it is still open. 0xFFFC lies 0x3FFC = 16380
  // bytes into the upper half, so the single bank supplies file byte 16 + 16380 = 16396. This is
  // the 6502's reset vector, without which the program could not start.
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0xFFFC), image[16396]);
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0xFFFD), image[16397]);
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0x8000), image[16]);
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0xBFFF), image[16 + kBank - 1]);
  EXPECT_EQ(ReadStore(StoreFile::ProgramRom, 0xC000), image[16]);
  CloseStoreFiles();
  const Bytes bank = Slice(image, 16, kBank);
  const Bytes programRom = ReadFile("PRGROM.tmp");
  ASSERT_EQ(programRom.size(), 2u * kBank);
  EXPECT_EQ(Slice(programRom, 0, kBank), bank);
  EXPECT_EQ(Slice(programRom, kBank, kBank), bank);
  EXPECT_EQ(Slice(ReadFile("PPU-MEM.tmp"), 0, kCharacterRom),
            Slice(image, 16 + kBank, kCharacterRom));
}

TEST_F(CartridgeLoaderTest, MirroringComesFromByteSix) {
  struct Case {
    uint8_t flags6;
    int16_t mirroring;
  };
  // Bit 3 gives 2 and outranks bit 0, as 0x09 shows. In 0xF0 both bits are clear, and the mapper
  // number in the high half must not leak into the mirroring.
  for (const Case& c :
       {Case{0x00, 0}, Case{0x01, 1}, Case{0x08, 2}, Case{0x09, 2}, Case{0xF0, 0}}) {
    ResetAddressSpace();
    WriteFile("M.NES", Cartridge(2, c.flags6, 2 * kBank + kCharacterRom));
    ASSERT_EQ(Load("M.NES"), -1);
    EXPECT_EQ(board.mirroring, c.mirroring) << "byte 6 = " << int{c.flags6};
    CloseStoreFiles();
  }
}

TEST_F(CartridgeLoaderTest, TrainerIsSkippedAndCharacterRomFollowsEveryCountedBank) {
  struct Case {
    uint8_t banks;
    uint8_t flags6;
    int programStart;
    int characterStart;
  };
  const Case cases[] = {
      {2, 0x04, 16 + 512, 16 + 512 + 2 * kBank},  // trainer
      {1, 0x04, 16 + 512, 16 + 512 + kBank},      // trainer, one bank
      {4, 0x00, 16, 16 + 4 * kBank},              // only the first 32 KB used
      {0, 0x00, 16, 16 + 2 * kBank},              // no count: the 32 KB layout
  };
  for (const Case& c : cases) {
    // One body length serves all four cases, long enough for the farthest layout: with 4 banks the
    // character ROM starts at 16 + 65536 = 65552. What varies is where the loader has to look.
    const Bytes image = Cartridge(c.banks, c.flags6, 512 + 4 * kBank + kCharacterRom);
    WriteFile("T.NES", image);
    ASSERT_EQ(Load("T.NES"), -1);
    CloseStoreFiles();
    const Bytes programRom = ReadFile("PRGROM.tmp");
    const int size = c.banks == 1 ? kBank : 2 * kBank;
    // With one bank, size is 16384 and the slice is the upper half of the store; otherwise it is
    // the whole 32 KB from 0.
    EXPECT_EQ(Slice(programRom, 2 * kBank - size, size), Slice(image, c.programStart, size))
        << "banks " << int{c.banks};
    EXPECT_EQ(Slice(ReadFile("PPU-MEM.tmp"), 0, kCharacterRom),
              Slice(image, c.characterStart, kCharacterRom))
        << "banks " << int{c.banks};
    DeleteStoreFiles();
  }
}

TEST_F(CartridgeLoaderTest, MissingBytesAreStoredAsZerosOverLeftovers) {
  // Store files left behind by an earlier run hold junk; a cartridge without
  // character ROM, cut off inside its last program bank, must not show it.
  WriteFile("PRGROM.tmp", Bytes(2 * kBank, 0xEE));
  WriteFile("PPU-MEM.tmp", Bytes(16384, 0xEE));
  const Bytes image = Cartridge(2, 0x00, 2 * kBank - 1000);
  WriteFile("CUT.NES", image);
  ASSERT_EQ(Load("CUT.NES"), -1);
  CloseStoreFiles();

  Bytes expected = Slice(image, 16, 2 * kBank - 1000);
  // The file supplies 32768 - 1000 = 31768 program bytes, and the last 1000 must be zeros instead
  // of the 0xEE left there before.
  expected.resize(2 * kBank, 0);
  EXPECT_EQ(ReadFile("PRGROM.tmp"), expected);
  EXPECT_EQ(ReadFile("PPU-MEM.tmp"), Bytes(16384, 0));
}

TEST_F(CartridgeLoaderTest, FinishedLoadShowsAFullBar) {
  WriteFile("GAME.NES", Cartridge(2, 0x00, 2 * kBank + kCharacterRom));
  ASSERT_EQ(Load("GAME.NES"), -1);
  // 60 dark-shade cells in colour 4 reach x = 559, and " 100%" in red.
  EXPECT_GT(CountColour(4, 552, 272, 559, 287), 0);
  // The bar runs from x = 80 over 60 cells of 8 pixels, so 80 + 480 - 1 = 559 is its last column
  // and nothing of it may lie beyond.
  EXPECT_EQ(CountColour(4, 560, 272, 600, 287), 0);
  EXPECT_GT(CountColour(1, 528, 254, 559, 269), 0);
}

// A file that ends before its character ROM, or whose header counts more
// banks than it holds, is read to its end: the bar ends at " 100%" too.
TEST_F(CartridgeLoaderTest, ShortFileEndsAtAHundredPerCent) {
  // Takes the 56 by 16 pixels around the percentage. Comparing them with those of a complete load
  // catches a wrong digit, which a count of red pixels could miss.
  const auto percentage = [] {
    std::vector<int> pixels;
    for (int y = 254; y <= 269; ++y) {
      for (int x = 520; x <= 575; ++x) pixels.push_back(GetPixel(x, y));
    }
    return pixels;
  };
  WriteFile("GAME.NES", Cartridge(2, 0x00, 2 * kBank + kCharacterRom));
  ASSERT_EQ(Load("GAME.NES"), -1);
  CloseStoreFiles();
  const std::vector<int> full = percentage();
  for (const Bytes& image :
       {Cartridge(2, 0x00, 2 * kBank - 1000), Cartridge(4, 0x00, 2 * kBank + kCharacterRom)}) {
    SetVideoMode(VideoMode::Vga640x480);
    WriteFile("SHORT.NES", image);
    ASSERT_EQ(Load("SHORT.NES"), -1);
    CloseStoreFiles();
    EXPECT_EQ(percentage(), full) << "banks " << int{image[4]};
  }
}

TEST_F(CartridgeLoaderTest, MissingNameEndsWithoutCreatingAnything) {
  // Colour 13 is neither the message's red nor black, so the counts below can come only from what
  // is drawn during the load.
  FillBox(0, 0, 639, 479, 13);
  EXPECT_EQ(Load("NOWHERE.NES"), kStatusAfterError);
  EXPECT_FALSE(fs::exists(DrivePath("NOWHERE.NES")));
  EXPECT_FALSE(AnyStoreFileExists());
  // The loader's own message, red in font 1 at (80, 256), as for an empty
  // file; nothing black from the recovery.
  EXPECT_GT(CountColour(1, 80, 256, 80 + 40 * 8 - 1, 271), 0);
  EXPECT_EQ(CountColour(0, 0, 0, 639, 479), 0);
}

TEST_F(CartridgeLoaderTest, NamesThatAreNoPlainFileEndTheProgram) {
  fs::create_directories(DrivePath("FOLDER.NES"));
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a loader that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo(DrivePath("PIPE.NES").c_str(), 0666), 0);
  for (const char* name : {"FOLDER.NES", "PIPE.NES", "C:\\", ""}) {
    EXPECT_EQ(Load(name), kStatusAfterError) << name;
    EXPECT_FALSE(IsOpen(kCartridgeHandle)) << name;
    EXPECT_FALSE(AnyStoreFileExists()) << name;
  }
}

TEST_F(CartridgeLoaderTest, StoreFileThatCannotBeOpenedLeavesNoScratchFile) {
  WriteFile("GAME.NES", Cartridge(2, 0x00, 2 * kBank + kCharacterRom));
  // A directory in the place of one store file makes its opening fail. It also makes
  // AnyStoreFileExists true, so the other three names are checked one by one.
  fs::create_directories(DrivePath("PPU-MEM.tmp"));
  EXPECT_EQ(Load("GAME.NES"), kStatusAfterError);
  EXPECT_FALSE(fs::exists(DrivePath("PRGROM.tmp")));
  EXPECT_FALSE(fs::exists(DrivePath("NES-RAM.tmp")));
  EXPECT_FALSE(fs::exists(DrivePath("SPR-RAM.tmp")));
}

TEST_F(CartridgeLoaderTest, EmptyFileIsRefusedAndKept) {
  WriteFile("EMPTY.NES", {});
  EXPECT_EQ(Load("EMPTY.NES"), kStatusAfterError);
  ASSERT_TRUE(fs::exists(DrivePath("EMPTY.NES")));
  EXPECT_EQ(fs::file_size(DrivePath("EMPTY.NES")), 0u);
  EXPECT_FALSE(AnyStoreFileExists());
  // The box is 40 cells of 8 pixels, the length of "Invalid filename, terminating program...".
  EXPECT_GT(CountColour(1, 80, 256, 80 + 40 * 8 - 1, 271), 0);
}

TEST_F(CartridgeLoaderTest, WrongMagicIsRefusedBeforeTheStoreExists) {
  // Three ways to miss the magic: a wrong fourth byte, a file that ends after three bytes, and
  // lower-case letters.
  for (const Bytes& image :
       {Bytes{'N', 'E', 'S', 0x1B, 2, 1, 0, 0}, Bytes{'N', 'E', 'S'}, Bytes{'n', 'e', 's', 0x1A}}) {
    SetVideoMode(VideoMode::Vga640x480);
    WriteFile("BAD.NES", image);
    EXPECT_EQ(Load("BAD.NES"), kStatusAfterError);
    EXPECT_FALSE(AnyStoreFileExists());
    EXPECT_EQ(ReadFile("BAD.NES"), image);
    EXPECT_FALSE(IsOpen(kCartridgeHandle));
    // "Invalid ROM header, terminating program..." and not "Loading ROM...".
    EXPECT_GT(CountColour(1, 80 + 20 * 8, 256, 80 + 42 * 8 - 1, 271), 0);
  }
}

TEST_F(CartridgeLoaderTest, NameEndingInABackslashNamesNoFile) {
  // The file without the backslash exists, so a loader that merely dropped the trailing separator
  // would load it and fail the test.
  WriteFile("GAME.NES", Cartridge(2, 0x00, 2 * kBank + kCharacterRom));
  const std::pair<const char*, const char*> cases[] = {
      {"GAME.NES\\", "C:\\GAME.NES\\"},
      {"C:\\GAME.NES\\", "C:\\GAME.NES\\"},
      {"GAME.NES/", "C:\\GAME.NES\\"},
      {"C:\\", "C:\\"},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(name);
    SetVideoMode(VideoMode::Vga640x480);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(name), kStatusAfterError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("quazmir: Invalid filename, terminating program... (") + shown + ")\n");
    EXPECT_FALSE(AnyStoreFileExists());
    EXPECT_GT(CountColour(1, 80, 256, 80 + 40 * 8 - 1, 271), 0);
  }
}

TEST_F(CartridgeLoaderTest, RefusalsNameTheFileOnStandardError) {
  WriteFile("BAD.NES", Bytes{'N', 'E', 'S', 0x1B});
  fs::create_directories(DrivePath("ROMS"));
  WriteFile("ROMS/EMPTY.NES", {});
  const std::pair<const char*, const char*> cases[] = {
      {"BAD.NES", "quazmir: Invalid ROM header, terminating program... (C:\\BAD.NES)\n"},
      {"ROMS\\EMPTY.NES",
       "quazmir: Invalid filename, terminating program... (C:\\ROMS\\EMPTY.NES)\n"},
      {"NONE.NES", "quazmir: Invalid filename, terminating program... (error 53: C:\\NONE.NES)\n"},
  };
  // The missing file's line carries an error number; the bad header and the empty file are refused
  // without one.
  for (const auto& [name, line] : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(name), kStatusAfterError) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
  }
}

// A header cut off after ten bytes: its last bytes are no program ROM.
TEST_F(CartridgeLoaderTest, FileShorterThanTheHeaderStoresOnlyZeros) {
  WriteFile("PRGROM.tmp", Bytes(2 * kBank, 0xEE));
  // The magic is right, so the file is accepted although six header bytes are missing. 0xAA and
  // 0xBB are header bytes 8 and 9.
  WriteFile("TINY.NES", Bytes{'N', 'E', 'S', 0x1A, 2, 1, 0, 0, 0xAA, 0xBB});
  ASSERT_EQ(Load("TINY.NES"), -1);
  CloseStoreFiles();
  EXPECT_EQ(ReadFile("PRGROM.tmp"), Bytes(2 * kBank, 0));
  EXPECT_EQ(ReadFile("PPU-MEM.tmp"), Bytes(16384, 0));
}

TEST_F(CartridgeLoaderTest, OtherMappersLoadWithAWarning) {
  struct Case {
    uint8_t flags6;
    uint8_t flags7;
    uint8_t byte12;
    const char* warning;
  };
  const Case cases[] = {
      {0x01, 0x00, 0, ""},
      {0x51, 0x00, 0,
       "quazmir: this cartridge uses mapper 5; QUAZMIR plays the cartridges of mappers "
       "0, 1, 2, 3, 4, 7, 34 and 66\n"},
      {0x40, 0x10, 0,
       "quazmir: this cartridge uses mapper 20; QUAZMIR plays the cartridges of mappers "
       "0, 1, 2, 3, 4, 7, 34 and 66\n"},
      // An old image with a name in bytes 7 to 15: byte 7 does not count.
      {0x00, 'D', 'D', ""},
  };
  // The mapper number takes its low half from the high half of byte 6 and its high half from that
  // of byte 7: 0x40 and 0x10 give 4 + 16 = 20. In the last case 'D' is 0x44 and would give mapper
  // 64, but the non-zero byte 12 marks bytes 7 to 15 as text.
  for (const Case& c : cases) {
    Bytes image = Cartridge(2, c.flags6, 2 * kBank + kCharacterRom);
    image[7] = c.flags7;
    image[12] = c.byte12;
    WriteFile("MAPPER.NES", image);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load("MAPPER.NES"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << int{c.flags6};
    CloseStoreFiles();
    EXPECT_EQ(ReadFile("PRGROM.tmp"), Slice(image, 16, 2 * kBank));
    DeleteStoreFiles();
  }
}

// The fixed board plays a file shorter than its header says, with a
// warning; one that holds all of it says nothing.
TEST_F(CartridgeLoaderTest, AFixedCartridgeShorterThanItsHeaderLoadsWithAWarning) {
  const struct {
    int32_t data;
    const char* warning;
  } cases[] = {
      {2 * kBank + kCharacterRom, ""},
      {2 * kBank, "quazmir: the header claims 40976 bytes and the file holds 32784\n"},
      {kBank, "quazmir: the header claims 40976 bytes and the file holds 16400\n"},
  };
  for (const auto& c : cases) {
    WriteFile("SHORT.NES", Cartridge(2, 0x00, c.data));
    testing::internal::CaptureStderr();
    // Being short is no refusal on this board: the load returns in all three cases, and the
    // warning is the only difference checked.
    EXPECT_EQ(Load("SHORT.NES"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.data;
    CloseStoreFiles();
    DeleteStoreFiles();
  }
}

// An MMC3 header the facts leave open plays, and says what is assumed.
TEST_F(CartridgeLoaderTest, Mmc3HeadersTheFactsLeaveOpenSayWhatIsAssumed) {
  struct Case {
    const char* name;
    uint8_t characterBanks;
    uint8_t flags7;
    uint8_t byte8;  // NES 2.0: the submapper in the high half
    const char* warning;
  };
  const Case cases[] = {
      {"CharacterRom", 1, 0x00, 0x00, ""},
      {"RevisionA", 1, 0x08, 0x40, ""},
      {"CharacterRam", 0, 0x00, 0x00,
       "quazmir: this MMC3 cartridge has no character ROM: it plays with 8 KB of character "
       "RAM, banked as the registers say\n"},
      {"UnknownSubmapper", 1, 0x08, 0x30,
       "quazmir: this MMC3 cartridge's submapper 3 is not built: it plays as revision B\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body matches the character count, so no warning about a short file can mix with the
    // expected text. 0x40 in byte 6 is mapper 4, the MMC3.
    Bytes image = Cartridge(2, 0x40, 2 * kBank + c.characterBanks * kCharacterRom);
    image[5] = c.characterBanks;
    image[7] = c.flags7;
    image[8] = c.byte8;
    WriteFile("MMC3.NES", image);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load("MMC3.NES"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    EXPECT_EQ(board.kind, kBoardMmc3);
    CloseStoreFiles();
    DeleteStoreFiles();
  }
}

}  // namespace
}  // namespace quazmir
