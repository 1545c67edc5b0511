#pragma once

namespace quazmir {

// Closes and deletes the four store files, waits for a key with the last
// picture kept, sets the 80x25 text mode and ends the program.
[[noreturn]] void Shutdown();

// Closes and deletes the store files if they are open, so that an end
// without the shutdown (an error, the window closed) leaves none behind.
void RemoveStoreFiles();

}  // namespace quazmir
