#include "program/screens/dropped_cartridge.h"

#include <algorithm>

#include "platform/files/host_paths.h"
#include "platform/host/dropped_files.h"
#include "platform/host/host.h"
#include "platform/host/host_folders.h"
#include "program/cartridge/cartridge_loader.h"
#include "program/program_state.h"
#include "program/screens/title_screen.h"

namespace quazmir {

namespace {

bool Typeable(char c) { return c >= 32 && c <= 126; }

// Why the drop is refused, "" when it is taken. Messages name the file
// alone, as the message line shows the end of a longer one.
std::string Refusal(const std::string& path) {
  const std::string file = LastPart(path);
  if (!std::all_of(path.begin(), path.end(), Typeable)) {
    return "the path of " + file + " cannot be typed into the field";
  }
  if (path.size() > static_cast<size_t>(kNameFieldCells)) {
    return "the path of " + file + " is longer than the field's " +
           std::to_string(kNameFieldCells) + " characters";
  }
  if (IsHostFolder(path)) return file + " is a folder, not a cartridge";
  if (const std::string problem = CartridgeProblem(UpperTrimmed(path)); !problem.empty()) {
    return file + " is no cartridge: " + problem;
  }
  return {};
}

}  // namespace

bool TakeDroppedCartridge(std::string& name) {
  std::string path;
  while (TakeDroppedFile(path)) {
    const std::string refusal = Refusal(path);
    if (refusal.empty()) {
      name = UpperTrimmed(path);
      return true;
    }
    CurrentHost().ShowMessage(refusal);
  }
  return false;
}

}  // namespace quazmir
