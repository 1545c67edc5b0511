/*
 * Turns accesses to emulated memory into positioned reads and writes on file handles and keeps the
 * flags that say which files are in use. An access by address goes through PositionOf and one by
 * StoreSpot through its offset, and both then reach GetBytesOrZero or PutBytes. The scratch files
 * are handled by loops over kStoreFiles, so their order is the table's, while the battery file has
 * its own open and close and its own flag.
 */
#include "machine/store/memory_store.h"

#include <algorithm>

#include "platform/files/dos_files.h"

namespace quazmir {

MemoryStore memoryStore;

namespace {

// The platform counts file positions from 1.
int32_t PositionOf(StoreFile file, int32_t address) {
  // Only program ROM is addressed from a base: $C000 gives offset $4000 and so position 16385. The
  // other files take the address as the offset.
  const int32_t offset = file == StoreFile::ProgramRom ? address - kProgramRomBase : address;
  return offset + 1;
}

int16_t HandleOf(StoreFile file) { return static_cast<int16_t>(file); }

}  // namespace

void ReadStore(StoreFile file, int32_t address, std::span<uint8_t> bytes) {
  GetBytesOrZero(HandleOf(file), PositionOf(file, address), bytes);
}

uint8_t ReadStore(StoreFile file, int32_t address) {
  // A refused read leaves the byte untouched, so it reads as 0.
  uint8_t value = 0;
  GetBytesOrZero(HandleOf(file), PositionOf(file, address), std::span<uint8_t>(&value, 1));
  return value;
}

void WriteStore(StoreFile file, int32_t address, std::span<const uint8_t> bytes) {
  PutBytes(HandleOf(file), PositionOf(file, address), bytes);
}

void WriteStore(StoreFile file, int32_t address, uint8_t value) {
  PutBytes(HandleOf(file), PositionOf(file, address), std::span<const uint8_t>(&value, 1));
}

void ReadStoreAt(StoreSpot spot, std::span<uint8_t> bytes) {
  // A spot's offset already counts from the file's start, so no base comes off even for
  // ProgramRom.
  GetBytesOrZero(HandleOf(spot.file), spot.offset + 1, bytes);
}

uint8_t ReadStoreAt(StoreSpot spot) {
  uint8_t value = 0;
  GetBytesOrZero(HandleOf(spot.file), spot.offset + 1, std::span<uint8_t>(&value, 1));
  return value;
}

void WriteStoreAt(StoreSpot spot, std::span<const uint8_t> bytes) {
  PutBytes(HandleOf(spot.file), spot.offset + 1, bytes);
}

void WriteStoreAt(StoreSpot spot, uint8_t value) {
  PutBytes(HandleOf(spot.file), spot.offset + 1, std::span<const uint8_t>(&value, 1));
}

void OpenStoreFiles() {
  // Byte access keeps what a file left behind holds and creates a missing one.
  memoryStore.made = true;
  for (const StoreFileName& store : kStoreFiles) OpenScratchFile(HandleOf(store.file), store.name);
  memoryStore.open = true;
}

bool OpenBatteryStore(std::string_view name) {
  memoryStore.batteryOpen = OpenBesideFile(HandleOf(StoreFile::BatteryRam), name);
  return memoryStore.batteryOpen;
}

void CloseBatteryStore() {
  // Lets CloseStoreFiles call this whether or not a battery file was opened.
  if (!memoryStore.batteryOpen) return;
  memoryStore.batteryOpen = false;
  CloseFile(HandleOf(StoreFile::BatteryRam));
}

void CloseStoreFiles() {
  for (const StoreFileName& store : kStoreFiles) CloseFile(HandleOf(store.file));
  CloseBatteryStore();
  memoryStore.open = false;
}

void DeleteStoreFiles() {
  for (const StoreFileName& store : kStoreFiles) DeleteScratchFile(store.name);
  memoryStore.made = false;
}

bool IsStoreFileHandle(int16_t handle) {
  // The battery file is not in kStoreFiles, so the loop below would miss it.
  if (handle == HandleOf(StoreFile::BatteryRam)) return true;
  for (const StoreFileName& store : kStoreFiles) {
    if (HandleOf(store.file) == handle) return true;
  }
  return false;
}

bool IsStoreFileEntry(int16_t handle) {
  for (const StoreFileName& store : kStoreFiles) {
    if (IsEntryOf(handle, store.name)) return true;
  }
  return false;
}

bool IsStoreFileName(std::string_view fullName) {
  const std::string_view file = FileNamePart(fullName);
  // Folds only a to z, independent of the locale.
  const auto upper = [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  };
  for (const StoreFileName& store : kStoreFiles) {
    const std::string_view name = store.name;
    // The sizes must match first, as std::equal reads name.size() characters from file unchecked.
    if (name.size() == file.size() &&
        std::equal(name.begin(), name.end(), file.begin(),
                   [&](char a, char b) { return upper(a) == upper(b); })) {
      return true;
    }
  }
  return false;
}

// Clears the flags only; no file is closed or deleted.
void ResetMemoryStore() { memoryStore = {}; }

}  // namespace quazmir
