// What the saved machines' files share: the slot folders as folders, the
// save and the load into and from a folder opened below its parent, and the
// picture a save keeps. Only the files of program/saves/ include it.
#pragma once

#include <cstdint>
#include <string>

#include "machine/store/memory_store.h"
#include "platform/files/whole_folders.h"
#include "platform/vga/display.h"
#include "program/saves/saved_machine.h"

namespace quazmir {

// A save holds a copy of each store file under the store file's own name.
using StoreCopy = StoreFileName;
inline constexpr auto& kStoreCopies = kStoreFiles;

// "slotN", the slot's folder in the cartridge's folder.
std::string SlotName(int32_t slot);
// The loaded cartridge's folder of slots, each level opened below the one
// above and never through a link: saves, then the cartridge's folder. A
// save makes the levels that are missing.
OwnFolder CartridgeFolder(bool make, std::string& reason);

bool SaveMachineInto(const OwnFolder& parent, const std::string& name, std::string& reason);
// False with the reason, and the refusal's kind in *kind when it is given.
bool LoadMachineFrom(const OwnFolder& parent, const std::string& name, std::string& reason,
                     RefusalKind* kind = nullptr);

// The shown picture at half its size, every second pixel of every second
// row: the console picture's 320 by 240.
ShownPicture HalfPicture(const ShownPicture& full);

}  // namespace quazmir
