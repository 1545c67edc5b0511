// Saved machines: the whole console in a folder (copies of the four store
// files, the battery memory, MACHINE.TXT with every field of the machine
// and a picture), the console's reset button, and the slots the keys use.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_state.h"
#include "platform/files/whole_folders.h"
#include "program/cartridge/cartridge_key.h"

namespace quazmir {

// The format of MACHINE.TXT, moved on whenever a field's meaning changes;
// a save of an older one is refused with a reason that says so. 2: exact
// numbers and checked ranges, and every board but mapper 0 keeps its name
// tables in two fixed pages (a format-1 save of such a board holds them
// where they no longer are).
constexpr int32_t kMachineTextVersion = 2;
constexpr int32_t kOldestMachineTextVersion = 1;
// MACHINE.TXT's first line: this key and the format's number.
constexpr const char* kVersionKey = "format";
constexpr const char* kMachineTextName = "MACHINE.TXT";
constexpr const char* kBatteryName = "BATTERY.SAV";
constexpr const char* kPictureName = "PICTURE.PNG";
constexpr int32_t kSlotCount = 9;  // slots 1 to 9
// The refusal of a save whose cartridge hash is not the running one's.
constexpr const char* kAnotherCartridge = "it is from another cartridge";

// MACHINE.TXT for the running machine: "name value" lines, the format
// version, the cartridge's hash and the frame count first, then every field
// of the machine record in its order (an array's values on one line).
std::string MachineText(const std::string& cartridgeHash);
// Why a save was refused, where what follows depends on it: a slot holding
// another cartridge's save says so in its own words.
enum class RefusalKind : uint8_t { Other, AnotherCartridge };

// Reads MACHINE.TXT back into a record, checking the version, the hash and
// every field's presence and range; false with the reason, and the
// refusal's kind in *kind when it is given. *earlierLayout, when given,
// says the save is of the format's first layout, whose picture list had no
// palette at the frame's start: the loader takes it from the picture memory.
bool ParseMachineText(const std::string& text, const std::string& cartridgeHash,
                      MachineRecord& record, std::string& reason, RefusalKind* kind = nullptr,
                      bool* earlierLayout = nullptr);

// Saves the running machine into the host folder (its parent must exist),
// whole or not at all; false with the reason. A folder there must be empty
// or a save: anything else is refused ("DIR is not a saved machine").
bool SaveMachine(const std::string& folder, std::string& reason);
// Loads a saved machine after checking all of it; anything wrong leaves
// the running machine as it was. False with the reason.
bool LoadMachine(const std::string& folder, std::string& reason);
// The console's reset button: memory kept, the processor restarted at the
// reset vector, the picture processor, the sound unit and the board's
// registers as at power-on.
void ResetConsole();

// ~/.local/share/quazmir/saves/<cartridge key>/slotN
std::string SlotFolder(int32_t slot, const std::string& cartridgeHash);

// What a save's folder holds: a folder of anything else is not replaced.
const FolderKind& SavedMachineKind();

// Finishes or undoes what a save stopped half way left in each of the
// loaded cartridge's slots (see SettleFolder); a cartridge's start does it.
void SettleSlots();

// Carries out a front end's request and gives its outcome in words; a
// failure is written to standard error too.
void InstallSavedMachines();

}  // namespace quazmir
