/*
 * Flips the picture in order: the machine is asked first, then the setting in memory changes, then
 * the file.
 */
#include "window/picture_switch.h"

#include "platform/host/machine_requests.h"
#include "platform/host/program_end.h"
#include "window/settings.h"

namespace quazmir {

PictureChoice StartingPicture() {
  return playerSettings.now.consolePicture ? PictureChoice::Console : PictureChoice::Designed;
}

void SwitchPictureKey() {
  bool& console = playerSettings.now.consolePicture;
  const MachineAction action =
      console ? MachineAction::DesignedPicture : MachineAction::ConsolePicture;
  // A refused request leaves both the setting and the file as they were.
  if (!RequestMachine(MachineRequest{action, 0, {}})) return;
  console = !console;
  std::string reason;
  // A failed write only warns; the flipped setting stays in memory.
  if (!ChangeSetting(true, "picture", console ? "console" : "designed", reason)) {
    WriteWarningLine("the picture cannot be kept in " + playerSettings.path + ": " + reason);
  }
}

}  // namespace quazmir
