// The front ends' requests carried out at the frame end: a save or a load
// of a slot or a folder, the reset, the picture switch; each gives its
// outcome in words, and a failure goes to standard error too.
#include "platform/host/machine_requests.h"

#include <string>

#include "platform/files/whole_folders.h"
#include "platform/host/program_end.h"
#include "program/cartridge/cartridge_loader.h"
#include "program/picture_choice.h"
#include "program/program_state.h"
#include "program/saves/saved_machine.h"
#include "program/saves/saves_parts.h"

namespace quazmir {

namespace {

// The slot's name in messages: "slot 3", or the folder as given.
std::string PlaceName(const MachineRequest& request) {
  return request.slot > 0 ? "slot " + std::to_string(request.slot) : request.folder;
}

std::string Failure(const std::string& message) {
  WriteErrorLine(message);
  return message;
}

std::string CarryOut(const MachineRequest& request) {
  if (request.action == MachineAction::ConsolePicture) return SwitchPicture(true);
  if (request.action == MachineAction::DesignedPicture) return SwitchPicture(false);
  if (request.action == MachineAction::Reset) {
    ResetConsole();
    return "reset";
  }
  const std::string place = PlaceName(request);
  if (CartridgeHash().empty()) return Failure("cannot read the cartridge " + cartridgePath);
  const bool save = request.action == MachineAction::Save;
  std::string reason;
  std::string name;
  // The slots' own folders are made here and never taken through a link:
  // each level is opened below the one above, so a link in the way is
  // refused before a folder appears at its target, and one swapped in
  // after the open leads nowhere.
  const OwnFolder parent =
      request.slot > 0 ? CartridgeFolder(save, reason) : OpenParent(request.folder, name, reason);
  if (request.slot > 0) name = SlotName(request.slot);
  if (!parent.valid() && request.slot > 0 && !save && parent.missing()) {
    return Failure(place + " is empty");
  }
  const std::string verb = save ? "save to " : "load ";
  if (!parent.valid()) return Failure("cannot " + verb + place + ": " + reason);
  if (save) {
    if (SaveMachineInto(parent, name, reason)) return "saved to " + place;
    return Failure("cannot save to " + place + ": " + reason);
  }
  if (!parent.Settle(name, SavedMachineKind(), reason))
    return Failure("cannot load " + place + ": " + reason);
  if (request.slot > 0 && !parent.Has(name)) return Failure(place + " is empty");
  RefusalKind refusal = RefusalKind::Other;
  if (LoadMachineFrom(parent, name, reason, &refusal)) return "loaded " + place;
  if (request.slot > 0 && refusal == RefusalKind::AnotherCartridge) {
    return Failure(place + " is from another cartridge");
  }
  return Failure("cannot load " + place + ": " + reason);
}

}  // namespace

void InstallSavedMachines() { InstallMachineRequestHandler(CarryOut); }

}  // namespace quazmir
