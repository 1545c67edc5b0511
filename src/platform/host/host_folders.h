// The host folders the platform keeps its files in (drive C, screenshots).
#pragma once

#include <string>

namespace quazmir {

// $HOME, else the home folder of the user's account, else /tmp.
std::string HomeFolder();
// The program's own folder under the home folder, where drive C and the
// screenshots are kept: ~/.local/share/quazmir.
std::string DataFolder();
// Creates the folder and every missing folder above it; a part that exists
// or cannot be made is passed over.
void MakeDirectories(const std::string& path);

}  // namespace quazmir
