// The host folders the platform keeps its files in (drive C, screenshots).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quazmir {

// $HOME, else the home folder of the user's account, else /tmp.
std::string HomeFolder();
// The program's own folder under the home folder, where drive C and the
// screenshots are kept: ~/.local/share/quazmir.
std::string DataFolder();
// The program's settings folder: $XDG_CONFIG_HOME/quazmir when that is an
// absolute path, else ~/.config/quazmir.
std::string ConfigFolder();
// The folder of the running program's file ("" when the system does not
// say), so an installed program can find what was installed beside it.
std::string ProgramFolder();
// Whether every named entry of a host folder is a regular file (no link
// followed).
bool HasEveryFile(const std::string& folder, std::span<const std::string_view> names);
// Whether a host path names a folder (a link to one counts).
bool IsHostFolder(const std::string& path);
// Creates the folder and every missing folder above it; a part that exists
// or cannot be made is passed over.
void MakeDirectories(const std::string& path);

}  // namespace quazmir
