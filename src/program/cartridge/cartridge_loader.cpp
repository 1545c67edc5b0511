// Copies an iNES cartridge image into the four store files, in 2048-byte
// blocks, with the loading bar brought up to date after each block.
#include "program/cartridge/cartridge_loader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "machine/cpu/address_space.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "program/error_recovery.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

namespace {

constexpr int32_t kBlockSize = 2048;
constexpr int32_t kBankSize = 16384;  // one program-ROM bank
constexpr int32_t kHeaderSize = 16;
constexpr int32_t kTrainerSize = 512;        // skipped: nothing here runs it
constexpr int32_t kBlocksInProgramRom = 16;  // 32 KB
constexpr int32_t kBlocksInBank = 8;
constexpr int32_t kCharacterRomBlocks = 4;   // 8 KB at $0000-$1FFF
constexpr int32_t kPictureMemoryBlocks = 8;  // 16 KB, $2000-$3FFF zeroed
constexpr int32_t kSpriteMemorySize = 256;

constexpr uint8_t kTrainerFlag = 0x04;
constexpr uint8_t kVerticalFlag = 0x01;
constexpr uint8_t kFourScreenFlag = 0x08;
constexpr int16_t kFourScreen = 2;

constexpr std::array<uint8_t, 4> kMagic = {'N', 'E', 'S', 0x1A};

// The messages stand on the title screen above the loading bar.
constexpr int16_t kMessageFont = kFont1OnScreen;
constexpr int16_t kMessageX = 80;
constexpr int16_t kMessageY = 256;
constexpr int16_t kMessageColour = kRed;

using Block = std::array<uint8_t, kBlockSize>;

struct Header {
  uint8_t programBanks;
  uint8_t characterBanks;
  uint8_t flags6;
  uint8_t flags7;
  std::array<uint8_t, 8> rest;
};

void ShowMessage(std::string_view text) {
  DrawText(kMessageFont, text, kMessageX, kMessageY, kMessageColour);
}

// The name's last part is the file; a name that ends in a separator names
// no file.
bool NamesNoFile(std::string_view fileName) {
  return !fileName.empty() && (fileName.back() == '\\' || fileName.back() == '/');
}

// The message on the title screen, and on standard error with the file's
// full name (a separator at the end stays, it is what was wrong). When the
// open itself failed, the file layer's code goes with the name, so a typo
// reads "(error 53: C:\\QUAZMIR\\DEMO.NSE)".
[[noreturn]] void Refuse(std::string_view text, std::string_view fileName, int16_t code = 0) {
  ShowMessage(text);
  std::string name = FullName(fileName);
  if (NamesNoFile(fileName) && name.back() != '\\') name += '\\';
  const std::string note = code == 0 ? name : "error " + std::to_string(code) + ": " + name;
  WriteErrorLine(std::string(text) + " (" + note + ")");
  CloseFile(kCartridgeHandle);
  EndProgram(kStatusAfterError);
}

// Another copy of the program holds the installation directory: its
// scratch files are in use, so nothing of them is touched here.
[[noreturn]] void RefuseSecondCopy() {
  const std::string text = "QUAZMIR is already running in " + CurrentDirectory();
  ShowMessage(text);
  WriteErrorLine(text);
  CloseFile(kCartridgeHandle);
  EndProgram(kStatusAfterError);
}

// Without the lock the scratch files could be another copy's: the program
// does not play unlocked.
[[noreturn]] void RefuseUnlocked(const std::string& reason) {
  const std::string text = "QUAZMIR cannot lock " + CurrentDirectory() + ": " + reason;
  ShowMessage(text);
  WriteErrorLine(text);
  CloseFile(kCartridgeHandle);
  EndProgram(kStatusAfterError);
}

uint8_t ReadHeaderByte() {
  uint8_t value = 0;
  ReadNext(kCartridgeHandle, std::span<uint8_t>(&value, 1));
  return value;
}

Header ReadHeader() {
  Header header{};
  header.programBanks = ReadHeaderByte();
  header.characterBanks = ReadHeaderByte();
  header.flags6 = ReadHeaderByte();
  header.flags7 = ReadHeaderByte();
  ReadNext(kCartridgeHandle, header.rest);
  return header;
}

// The mapper number, from the upper halves of bytes 6 and 7. An image whose
// bytes 12 to 15 are not zero is from before byte 7 had a meaning (it may
// hold a name there), so only byte 6 counts then.
int MapperOf(const Header& header) {
  const bool oldImage =
      header.rest[4] != 0 || header.rest[5] != 0 || header.rest[6] != 0 || header.rest[7] != 0;
  const int low = header.flags6 >> 4;
  return oldImage ? low : (header.flags7 & 0xF0) | low;
}

int16_t MirroringOf(const Header& header) {
  if ((header.flags6 & kFourScreenFlag) != 0) return kFourScreen;
  return static_cast<int16_t>(header.flags6 & kVerticalFlag);
}

// The next block of the file. A file that ends early gives what it still
// holds followed by zeros, so a cartridge with character RAM (no character
// ROM in the file) or a cut-off image loads with zeroed memory.
void ReadBlock(Block& block) {
  block.fill(0);
  const int32_t left = FileLength(kCartridgeHandle) - LastReadPosition(kCartridgeHandle);
  const int32_t count = std::clamp<int32_t>(left, 0, kBlockSize);
  if (count > 0) ReadNext(kCartridgeHandle, std::span(block).first(count));
}

// A single bank is wired into both halves of $8000-$FFFF, so code built
// for $8000 runs as well as code built for $C000.
void CopyProgramRom(const Header& header, Block& block) {
  const bool singleBank = header.programBanks == 1;
  const int32_t first = singleBank ? kBlocksInProgramRom - kBlocksInBank : 0;
  for (int32_t k = first; k < kBlocksInProgramRom; ++k) {
    ReadBlock(block);
    WriteStore(StoreFile::ProgramRom, kProgramRomBase + k * kBlockSize, block);
    if (singleBank) {
      WriteStore(StoreFile::ProgramRom, kProgramRomBase + (k - kBlocksInBank) * kBlockSize, block);
    }
    ShowLoadProgress();
  }
}

// The character ROM stands after every program bank the header counts, even
// when only the first 32 KB of them are used; a count of 0 still takes the
// 32 KB layout, so its character ROM follows those 32 KB.
int32_t CharacterRomOffset(const Header& header) {
  const int32_t trainer = (header.flags6 & kTrainerFlag) != 0 ? kTrainerSize : 0;
  const int32_t banks = header.programBanks == 0 ? 2 : header.programBanks;
  return kHeaderSize + trainer + banks * kBankSize;
}

// A file that ends before its character ROM is read from its end, so the
// bar, which counts the bytes consumed, stops at 100 per cent.
void CopyCharacterRom(const Header& header, Block& block) {
  const int32_t start = std::min(CharacterRomOffset(header), FileLength(kCartridgeHandle));
  SeekFile(kCartridgeHandle, start + 1);
  for (int32_t k = 0; k < kCharacterRomBlocks; ++k) {
    ReadBlock(block);
    WriteStore(StoreFile::PictureMemory, k * kBlockSize, block);
    ShowLoadProgress();
  }
}

void ClearWorkingMemory(const Block& zeros) {
  WriteStore(StoreFile::WorkRam, 0, zeros);
  for (int32_t k = kCharacterRomBlocks; k < kPictureMemoryBlocks; ++k) {
    WriteStore(StoreFile::PictureMemory, k * kBlockSize, zeros);
    ShowLoadProgress();
  }
  WriteStore(StoreFile::SpriteMemory, 0, std::span(zeros).first(kSpriteMemorySize));
}

// A missing cartridge gets the loader's own message, not the recovery's.
bool OpenCartridgeFile(std::string_view fileName) {
  RecoveryContext context(&RecoveryState::openingCartridge);
  return OpenFile(kCartridgeHandle, fileName, FileMode::Input);
}

}  // namespace

void LoadCartridge(std::string_view fileName) {
  if (NamesNoFile(fileName)) Refuse(kInvalidName, fileName);
  // Opened read-only, so a name that does not exist creates nothing; it is
  // refused here like an empty file, which is the user's own and stays
  // where it is. Other failures of the open end in the error recovery.
  if (!OpenCartridgeFile(fileName)) Refuse(kInvalidName, fileName, LastFileFailure().code);
  if (FileLength(kCartridgeHandle) == 0) Refuse(kInvalidName, fileName);
  // One of the scratch files under another name (a link to it, another
  // letter case) would be overwritten while it is read.
  if (IsStoreFileEntry(kCartridgeHandle)) Refuse(kInvalidName, fileName);

  std::array<uint8_t, 4> magic{};
  ReadNext(kCartridgeHandle, magic);
  if (magic != kMagic) Refuse("Invalid ROM header, terminating program...", fileName);
  // From here on the scratch files are this copy's until it ends.
  const DirectoryLock lock = LockCurrentDirectory();
  if (lock.outcome == LockOutcome::HeldByAnother) RefuseSecondCopy();
  if (lock.outcome == LockOutcome::Failed) RefuseUnlocked(lock.reason);
  ShowMessage("Loading ROM...");

  const Header header = ReadHeader();
  if (const int mapper = MapperOf(header); mapper != 0) {
    WriteErrorLine("this cartridge uses mapper " + std::to_string(mapper) +
                   "; QUAZMIR plays mapper 0 cartridges only");
  }
  // The data start after the header (and the trainer) even when the file
  // ends inside them: what the header's failed reads left unread is not
  // program ROM.
  const int32_t trainer = (header.flags6 & kTrainerFlag) != 0 ? kTrainerSize : 0;
  SeekFile(kCartridgeHandle, std::min(kHeaderSize + trainer, FileLength(kCartridgeHandle)) + 1);
  ppu.mirroring = MirroringOf(header);

  OpenStoreFiles();
  ShowLoadProgress();
  Block block{};
  CopyProgramRom(header, block);
  CopyCharacterRom(header, block);
  block.fill(0);
  ClearWorkingMemory(block);
  CloseFile(kCartridgeHandle);
}

}  // namespace quazmir
