#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/recovery_state.h"
#include "toolkit/fonts.h"
#include "toolkit/picture.h"

namespace quazmir {

// The message of a cartridge name that cannot be used, from the loader's
// own checks and from the recovery alike.
constexpr std::string_view kInvalidName = "Invalid filename, terminating program...";

// The one error recovery: ends the program with a message, asks for the
// installation directory again, or returns so the program goes on with the
// step after the failed one.
void RecoverFromError(int16_t code);

// The last file failure's cause and note: "the disk is full (error 61:
// C:\QUAZMIR\GAME.SAV)".
std::string LastFailureCause();

}  // namespace quazmir
