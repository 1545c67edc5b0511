#pragma once

namespace quazmir {

// Closes and deletes the four store files, waits for a key with the last
// picture kept, sets the 80x25 text mode and ends the program.
[[noreturn]] void Shutdown();

}  // namespace quazmir
