// A cartridge dropped on the window at the title or controls screen. It is
// taken as a typed name is, once it has passed what a typed name would
// fail only at loading (a name the field cannot hold, a folder, a file
// that is no cartridge): those are refused on the front end's message
// line, and the screen stays.
#pragma once

#include <string>

namespace quazmir {

// True with the name of the oldest drop that passes, as the field takes it
// (upper-cased); the drops refused before it are said and gone.
bool TakeDroppedCartridge(std::string& name);

}  // namespace quazmir
