// The four scratch files that hold every byte of emulated memory. Every
// access is one positioned read or write of a file; nothing is cached.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/files/file_handles.h"

namespace quazmir {

// The store files, by the handle each is opened on.
enum class StoreFile : int16_t {
  ProgramRom = kProgramRomHandle,        // "PRGROM.tmp", $8000-$FFFF at offset address - $8000
  PictureMemory = kPictureMemoryHandle,  // "PPU-MEM.tmp", $0000-$3FFF
  WorkRam = kWorkRamHandle,              // "NES-RAM.tmp", $0000-$07FF
  SpriteMemory = kSpriteMemoryHandle,    // "SPR-RAM.tmp", $00-$FF
  BatteryRam = kBatteryRamHandle,        // the cartridge's "NAME.SAV", $6000-$7FFF at offset 0
};

// The processor address of the first program-ROM byte.
constexpr int32_t kProgramRomBase = 0x8000;

// A byte of a store file by its offset from the start of the file, as the
// cartridge board places its memory.
struct StoreSpot {
  StoreFile file;
  int32_t offset;
};

struct MemoryStore {
  bool open;         // true from OpenStoreFiles until CloseStoreFiles
  bool made;         // the files may exist: from OpenStoreFiles until DeleteStoreFiles
  bool batteryOpen;  // the cartridge's battery file is open on StoreFile::BatteryRam
};
extern MemoryStore memoryStore;

// Reads count bytes from the byte for address on (bytes past the end of
// the file read as 0). The one-byte form returns the byte.
void ReadStore(StoreFile file, int32_t address, std::span<uint8_t> bytes);
uint8_t ReadStore(StoreFile file, int32_t address);
void WriteStore(StoreFile file, int32_t address, std::span<const uint8_t> bytes);
void WriteStore(StoreFile file, int32_t address, uint8_t value);
// The same by file offset.
void ReadStoreAt(StoreSpot spot, std::span<uint8_t> bytes);
uint8_t ReadStoreAt(StoreSpot spot);
void WriteStoreAt(StoreSpot spot, std::span<const uint8_t> bytes);
void WriteStoreAt(StoreSpot spot, uint8_t value);

// Opens the four files in the order ProgramRom, PictureMemory, WorkRam,
// SpriteMemory, keeping the contents of files left behind.
void OpenStoreFiles();
// Opens the cartridge's battery file by its name (beside the cartridge,
// kept when the program ends); false, with the failure raised, when it
// cannot be opened for reading and writing.
bool OpenBatteryStore(std::string_view name);
// Closes the battery file alone, leaving it where it is.
void CloseBatteryStore();
// Closes the four files in the same order, then the battery file.
void CloseStoreFiles();
// Deletes "PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp": the
// very entries OpenStoreFiles opened, and nothing that has taken their place.
void DeleteStoreFiles();
// Whether the file open on the handle is one of the four files' entries in
// the installation directory, by whatever name it was opened.
bool IsStoreFileEntry(int16_t handle);

// The four files' names, in the order they are opened, closed and deleted.
// One form of each name for both: on a host that tells case apart,
// "PRGROM.TMP" could be another file.
struct StoreFileName {
  StoreFile file;
  const char* name;
};
inline constexpr StoreFileName kStoreFiles[] = {
    {StoreFile::ProgramRom, "PRGROM.tmp"},
    {StoreFile::PictureMemory, "PPU-MEM.tmp"},
    {StoreFile::WorkRam, "NES-RAM.tmp"},
    {StoreFile::SpriteMemory, "SPR-RAM.tmp"},
};

// Whether a file handle is one of the four store files.
bool IsStoreFileHandle(int16_t handle);
// Whether a full name such as "C:\QUAZMIR\PRGROM.tmp" names one of them.
bool IsStoreFileName(std::string_view fullName);

void ResetMemoryStore();

}  // namespace quazmir
