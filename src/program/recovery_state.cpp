/*
 * Holds the shared recovery flags, which ResetAllState clears.
 */
#include "program/recovery_state.h"

#include "program/program_state.h"

namespace quazmir {

RecoveryState recovery;
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(ResetErrorRecovery);

// A RecoveryContext still alive writes its saved flag back later.
void ResetErrorRecovery() { recovery = {}; }

}  // namespace quazmir
