#pragma once

namespace quazmir {

// The whole program from the mode set to the run loop; returns the exit
// status once the program has ended.
int RunMainSequence();

}  // namespace quazmir
