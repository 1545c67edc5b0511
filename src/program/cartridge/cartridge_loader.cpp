// Copies an iNES cartridge image into the four store files, in 2048-byte
// blocks, with the loading bar brought up to date after each block; the
// board decides where each block goes.
#include "program/cartridge/cartridge_loader.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/host/program_end.h"
#include "program/error_recovery.h"
#include "program/program_state.h"
#include "toolkit/fonts.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

namespace {

constexpr int32_t kBlockSize = 2048;
constexpr int32_t kBlocksInProgramRom = 16;  // 32 KB
constexpr int32_t kBlocksInBank = 8;
constexpr int32_t kCharacterRomBlocks = 4;   // 8 KB at $0000-$1FFF
constexpr int32_t kPictureMemoryBlocks = 8;  // 16 KB, $2000-$3FFF zeroed
constexpr int32_t kSpriteMemorySize = 256;
constexpr int32_t kMagicSize = 4;

constexpr const char* kInvalidHeader = "Invalid ROM header, terminating program...";

constexpr std::array<uint8_t, kMagicSize> kMagic = {'N', 'E', 'S', 0x1A};

// The messages stand on the title screen above the loading bar.
constexpr int16_t kMessageFont = kFont1OnScreen;
constexpr int16_t kMessageX = 80;
constexpr int16_t kMessageY = 256;
constexpr int16_t kMessageColour = kRed;

using Block = std::array<uint8_t, kBlockSize>;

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

// Bytes 4 to 7 one at a time, then the other eight in one read, after the
// four checked already.
CartridgeHeader ReadHeader(const std::array<uint8_t, kMagicSize>& magic) {
  std::array<uint8_t, kCartridgeHeaderSize> bytes{};
  std::copy(magic.begin(), magic.end(), bytes.begin());
  for (int32_t k = kMagicSize; k < 8; ++k) bytes[k] = ReadHeaderByte();
  ReadNext(kCartridgeHandle, std::span(bytes).subspan(8));
  return ParseCartridgeHeader(bytes);
}

// The character ROM stands after every program bank the header counts, even
// when only the first 32 KB of them are used; a count of 0 still takes the
// 32 KB layout, so its character ROM follows those 32 KB.
int32_t CharacterRomOffset(const CartridgeHeader& header) {
  const int32_t trainer = header.trainer ? kTrainerSize : 0;
  const int32_t programRom =
      header.programRomSize == 0 ? 2 * kProgramBankSize : header.programRomSize;
  return kCartridgeHeaderSize + trainer + programRom;
}

// The end of what the header claims: the header, the trainer, the program
// ROM and the character ROM. Nothing past it is read; the cartridge's hash
// covers exactly this much of the file (less when the file ends earlier).
int64_t ClaimedEnd(const CartridgeHeader& header) {
  return int64_t{CharacterRomOffset(header)} + header.characterRomSize;
}

// The next block of the file, never past what the header claims. A file
// that ends early gives what it still holds followed by zeros, so a
// cartridge with character RAM (no character ROM in the file) or a cut-off
// image loads with zeroed memory.
void ReadBlock(const CartridgeHeader& header, Block& block) {
  block.fill(0);
  const int64_t end = std::min<int64_t>(ClaimedEnd(header), FileLength(kCartridgeHandle));
  const int64_t left = end - LastReadPosition(kCartridgeHandle);
  const auto count = static_cast<int32_t>(std::clamp<int64_t>(left, 0, kBlockSize));
  if (count > 0) ReadNext(kCartridgeHandle, std::span(block).first(count));
}

// Blocks of a size, the last one perhaps only partly filled by the image.
int32_t BlocksOf(int32_t size) { return (size + kBlockSize - 1) / kBlockSize; }

// The board places each block. The fixed board reads only the first 32 KB
// of a larger program ROM; the others read it all.
void CopyProgramRom(const CartridgeHeader& header, Block& block) {
  int32_t blocks = board.programRomSize == kProgramBankSize ? kBlocksInBank : kBlocksInProgramRom;
  if (board.kind != kBoardFixed) blocks = BlocksOf(header.programRomSize);
  for (int32_t k = 0; k < blocks; ++k) {
    ReadBlock(header, block);
    PlaceProgramRom(k * kBlockSize, block);
    ShowLoadProgress();
  }
}

// A file that ends before its character ROM is read from its end, so the
// bar, which counts the bytes consumed, stops at 100 per cent. Character RAM
// of a switching board starts as zeros, whatever follows in the file.
void CopyCharacterRom(const CartridgeHeader& header, Block& block) {
  const int32_t start = std::min(CharacterRomOffset(header), FileLength(kCartridgeHandle));
  SeekFile(kCartridgeHandle, start + 1);
  const bool characterRam = board.kind != kBoardFixed && header.characterRomSize == 0;
  const int32_t blocks = board.kind == kBoardFixed || characterRam
                             ? kCharacterRomBlocks
                             : BlocksOf(header.characterRomSize);
  for (int32_t k = 0; k < blocks; ++k) {
    if (characterRam) {
      block.fill(0);
    } else {
      ReadBlock(header, block);
    }
    PlaceCharacterRom(k * kBlockSize, block);
    ShowLoadProgress();
  }
}

// Whether the image holds everything its header counts, within the sizes
// the boards take. The fixed board loads any header, with zeros for what
// is missing.
bool HeaderFitsImage(const CartridgeHeader& header) {
  if (board.kind == kBoardFixed) return true;
  if (header.programRomSize <= 0 || header.programRomSize > kLargestProgramRom) return false;
  if (header.characterRomSize < 0 || header.characterRomSize > kLargestCharacterRom) return false;
  const int64_t needed = int64_t{CharacterRomOffset(header)} + header.characterRomSize;
  return needed <= FileLength(kCartridgeHandle);
}

// The fixed board plays what the file holds, zeros past its end: a header
// that claims more is said, and the game plays on.
void WarnOfShortImage(const CartridgeHeader& header) {
  if (board.kind != kBoardFixed) return;
  const int64_t claimed = int64_t{CharacterRomOffset(header)} + header.characterRomSize;
  const int32_t held = FileLength(kCartridgeHandle);
  if (claimed <= held) return;
  WriteWarningLine("the header claims " + std::to_string(claimed) + " bytes and the file holds " +
                   std::to_string(held));
}

// NAME.SAV beside the cartridge: its name with the extension replaced.
std::string BatteryFileName(std::string_view fileName) {
  const size_t part = fileName.find_last_of("\\/:");
  const size_t dot = fileName.find_last_of('.');
  std::string name(fileName);
  if (dot != std::string_view::npos && (part == std::string_view::npos || dot > part))
    name.resize(dot);
  return name + ".SAV";
}

void TellOfBatteryFileLeft(const std::string& why) {
  WriteWarningLine(why + "; the work RAM is kept in NES-RAM.tmp for this run");
}

// A battery-backed work RAM is the file beside the cartridge, made of
// zeros on the first start. One that cannot be opened for writing, or has
// another size than the work RAM, is left as it is and the game plays
// with its work RAM in NES-RAM.tmp.
void OpenBatteryFile(std::string_view fileName, const Block& zeros) {
  if (!board.battery || board.workRamSize == 0) return;
  const std::string name = BatteryFileName(fileName);
  RecoveryContext context(&RecoveryState::openingBatteryFile);
  if (!OpenBatteryStore(name)) {
    TellOfBatteryFileLeft("QUAZMIR cannot write " + FullName(name) + ": " + LastFailureCause());
    return;
  }
  const auto handle = static_cast<int16_t>(StoreFile::BatteryRam);
  const int32_t length = FileLength(handle);
  if (length == 0) {
    for (int32_t k = 0; k < board.workRamSize / kBlockSize; ++k) {
      if (PutBytes(handle, k * kBlockSize + 1, zeros)) continue;
      const std::string cause = LastFailureCause();
      CloseBatteryStore();
      TellOfBatteryFileLeft("QUAZMIR cannot write " + FullName(name) + ": " + cause);
      return;
    }
  } else if (length != board.workRamSize) {
    CloseBatteryStore();
    TellOfBatteryFileLeft(FullName(name) + " holds " + std::to_string(length) + " bytes, not " +
                          std::to_string(board.workRamSize) + ", so it is left alone");
    return;
  }
  UseBatteryFile();
}

// The cartridge's work RAM starts as zeros when it is kept in NES-RAM.tmp.
void ClearCartridgeWorkRam(const Block& zeros) {
  if (board.workRamSize == 0 || board.batteryFile) return;
  for (int32_t k = 0; k < board.workRamSize / kBlockSize; ++k)
    WriteStoreAt({StoreFile::WorkRam, kWorkRamStoreOffset + k * kBlockSize}, zeros);
}

void ClearWorkingMemory(const Block& zeros) {
  WriteStore(StoreFile::WorkRam, 0, zeros);
  for (int32_t k = kCharacterRomBlocks; k < kPictureMemoryBlocks; ++k) {
    WriteStore(StoreFile::PictureMemory, k * kBlockSize, zeros);
    ShowLoadProgress();
  }
  WriteStore(StoreFile::SpriteMemory, 0, std::span(zeros).first(kSpriteMemorySize));
  ClearCartridgeWorkRam(zeros);
}

// The SHA-256 of the claimed bytes in hex, read again in blocks from the
// start, so a save or a load never reads the cartridge's file.
std::string ClaimedBytesHash(const CartridgeHeader& header, Block& block) {
  const int64_t end = std::min<int64_t>(ClaimedEnd(header), FileLength(kCartridgeHandle));
  sha256_ctx context;
  sha256_init(&context);
  for (int64_t at = 0; at < end; at += kBlockSize) {
    const auto count = static_cast<size_t>(std::min<int64_t>(kBlockSize, end - at));
    const std::span<uint8_t> part = std::span(block).first(count);
    if (!GetBytes(kCartridgeHandle, static_cast<int32_t>(at) + 1, part)) return "";
    sha256_update(&context, part.size(), part.data());
  }
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  std::string text(BASE16_ENCODE_LENGTH(sizeof digest), '\0');
  base16_encode_update(text.data(), sizeof digest, digest);
  return text;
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

  std::array<uint8_t, kMagicSize> magic{};
  ReadNext(kCartridgeHandle, magic);
  if (magic != kMagic) Refuse(kInvalidHeader, fileName);
  // From here on the scratch files are this copy's until it ends.
  const DirectoryLock lock = LockCurrentDirectory();
  if (lock.outcome == LockOutcome::HeldByAnother) RefuseSecondCopy();
  if (lock.outcome == LockOutcome::Failed) RefuseUnlocked(lock.reason);
  ShowMessage("Loading ROM...");

  const CartridgeHeader header = ReadHeader(magic);
  if (!BoardIsBuilt(header.mapper)) {
    WriteWarningLine("this cartridge uses mapper " + std::to_string(header.mapper) +
                     "; QUAZMIR plays the cartridges of mappers " + BuiltMapperList());
  }
  for (const std::string& line : BoardAssumptions(header)) WriteErrorLine(line);
  // The data start after the header (and the trainer) even when the file
  // ends inside them: what the header's failed reads left unread is not
  // program ROM.
  const int32_t trainer = header.trainer ? kTrainerSize : 0;
  SeekFile(kCartridgeHandle,
           std::min(kCartridgeHeaderSize + trainer, FileLength(kCartridgeHandle)) + 1);
  SelectBoard(header);
  if (!HeaderFitsImage(header)) Refuse(kInvalidHeader, fileName);
  WarnOfShortImage(header);

  OpenStoreFiles();
  ShowLoadProgress();
  Block block{};
  CopyProgramRom(header, block);
  CopyCharacterRom(header, block);
  loadedCartridgeHash = ClaimedBytesHash(header, block);
  block.fill(0);
  OpenBatteryFile(fileName, block);
  ClearWorkingMemory(block);
  CloseFile(kCartridgeHandle);
  cartridgePath = HostPath(fileName);
}

namespace {

// The checks of LoadCartridge, from the open on, as far as the header; the
// board is looked at for the header and put back as it was.
std::string OpenedCartridgeProblem() {
  if (FileLength(kCartridgeHandle) == 0) return "it is empty";
  if (IsStoreFileEntry(kCartridgeHandle)) return "it is a scratch file";
  std::array<uint8_t, kMagicSize> magic{};
  ReadNext(kCartridgeHandle, magic);
  if (magic != kMagic) return "it has no iNES header";
  const CartridgeHeader header = ReadHeader(magic);
  const BoardState kept = board;
  SelectBoard(header);
  const bool fits = HeaderFitsImage(header);
  board = kept;
  return fits ? "" : "its header claims more than it holds";
}

}  // namespace

std::string CartridgeProblem(std::string_view fileName) {
  if (NamesNoFile(fileName)) return "it names no file";
  RecoveryContext context(&RecoveryState::checkingDrop);
  if (!OpenFile(kCartridgeHandle, fileName, FileMode::Input)) return "it cannot be read";
  const std::string problem = OpenedCartridgeProblem();
  CloseFile(kCartridgeHandle);
  return problem;
}

std::string BatteryFilePath() {
  if (!board.batteryFile || cartridgePath.empty()) return "";
  return BatteryFileName(cartridgePath);
}

}  // namespace quazmir
