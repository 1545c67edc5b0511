// What a saved machine's folder holds, and the line its MACHINE.TXT begins
// with: a folder of anything else is never replaced or removed.
#include <string_view>

#include "platform/files/whole_folders.h"
#include "program/saves/saved_machine.h"
#include "program/saves/saves_parts.h"

namespace quazmir {

const FolderKind& SavedMachineKind() {
  static const FolderKind kind = [] {
    FolderKind made{"a saved machine", {}, kMachineTextName, [](std::string_view line) {
                      const std::string_view key = std::string_view(kVersionKey);
                      if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key ||
                          line[key.size()] != ' ') {
                        return false;
                      }
                      const std::string_view number = line.substr(key.size() + 1);
                      return number.find_first_not_of("0123456789") == std::string_view::npos;
                    }};
    for (const StoreCopy& copy : kStoreCopies) made.names.push_back(copy.name);
    for (const char* name : {kBatteryName, kMachineTextName, kPictureName}) {
      made.names.push_back(name);
    }
    return made;
  }();
  return kind;
}

}  // namespace quazmir
