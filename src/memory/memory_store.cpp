// Placeholder: replaced when this subsystem is built.
#include "memory/memory_store.h"

namespace quazmir {
MemoryStore memoryStore;
void ReadStore(StoreFile, int32_t, std::span<uint8_t>) {}
uint8_t ReadStore(StoreFile, int32_t) { return 0; }
void WriteStore(StoreFile, int32_t, std::span<const uint8_t>) {}
void WriteStore(StoreFile, int32_t, uint8_t) {}
void OpenStoreFiles() {}
void CloseStoreFiles() {}
void DeleteStoreFiles() {}
void ResetMemoryStore() { memoryStore = {}; }
}  // namespace quazmir
