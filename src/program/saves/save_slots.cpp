// The slots' folders: ~/.local/share/quazmir/saves/<cartridge key>/slotN,
// and the settling of what a stopped save left in them.
#include <array>
#include <cstdint>
#include <string>

#include "platform/files/whole_folders.h"
#include "platform/host/host_folders.h"
#include "program/program_state.h"
#include "program/saves/saved_machine.h"
#include "program/saves/saves_parts.h"

namespace quazmir {

namespace {

constexpr const char* kSavesName = "saves";

// The one place the cartridge's folder of slots is laid out: its levels
// below the data folder.
std::array<std::string, 2> CartridgeFolderLevels(const std::string& cartridgeHash) {
  return {kSavesName, CartridgeKey(cartridgeHash)};
}

}  // namespace

std::string SlotName(int32_t slot) { return "slot" + std::to_string(slot); }

OwnFolder CartridgeFolder(bool make, std::string& reason) {
  const auto levels = CartridgeFolderLevels(CartridgeHash());
  OwnFolder saves = OpenFolderBelow(DataFolder(), levels[0], make, reason);
  if (!saves.valid()) return saves;
  return saves.Enter(levels[1], make, reason);
}

std::string SlotFolder(int32_t slot, const std::string& cartridgeHash) {
  std::string path = DataFolder();
  for (const std::string& level : CartridgeFolderLevels(cartridgeHash)) path += "/" + level;
  return path + "/" + SlotName(slot);
}

void SettleSlots() {
  if (CartridgeHash().empty()) return;
  // Nothing is settled through a link, nor where there are no slots; a
  // slot that holds what no save writes is left for its save or load to
  // name.
  std::string reason;
  const OwnFolder folder = CartridgeFolder(false, reason);
  if (!folder.valid()) return;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot)
    folder.Settle(SlotName(slot), SavedMachineKind(), reason);
}

}  // namespace quazmir
