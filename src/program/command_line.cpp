/*
 * Turns an argument list into a CommandLineRequest and copies the result into the program's shared
 * state. Both readers let AskedAlone settle a lone help or version request first, then walk the
 * arguments from left to right and return at the first one they refuse. They change no shared
 * state themselves: a request takes effect only once NameCartridge is called with it.
 */
#include "program/command_line.h"

#include "machine/clock/clock_state.h"
#include "machine/picture/true_picture.h"
#include "program/program_state.h"

namespace quazmir {

namespace {

constexpr const char* kTruePictureOption = "--true-picture";
constexpr const char* kTrueConsoleOption = "--true-console";

// Builds a fresh request, so no cartridge or option read before the problem survives in the
// answer.
CommandLineRequest Refused(const std::string& problem) {
  return CommandLineRequest{CommandLineAction::Refuse, problem, false, {}, {}, false, false};
}

// Help and version stand alone; the others are read in order.
bool AskedAlone(const std::vector<std::string>& arguments, CommandLineRequest& request,
                bool shortHelp) {
  // Beside another argument, "--help" is no longer special: the readers refuse it as an unknown
  // option, or take it as a name after "--".
  if (arguments.size() != 1) return false;
  const std::string& only = arguments[0];
  if (only == "--help" || (shortHelp && only == "-h")) {
    request.action = CommandLineAction::Help;
    return true;
  }
  if (only == "--version") {
    request.action = CommandLineAction::Version;
    return true;
  }
  return false;
}

}  // namespace

CommandLineRequest ReadWindowArguments(const std::vector<std::string>& arguments) {
  CommandLineRequest request{CommandLineAction::Run, {}, false, {}, {}, false, false};
  if (AskedAlone(arguments, request, true)) return request;
  bool options = true;
  for (const std::string& argument : arguments) {
    // Only the first "--" is swallowed; the arguments "--", "--" name a cartridge called "--".
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == kTruePictureOption) {
      request.truePicture = true;
    } else if (options && argument == kTrueConsoleOption) {
      request.trueConsole = true;
    } else if (options && !argument.empty() && argument[0] == '-') {
      return Refused("unknown option " + argument);
    } else if (request.cartridgeGiven) {
      return Refused("one cartridge at a time");
    } else {
      // The flag, not the text, records that a name came, so an empty argument counts as a
      // cartridge too.
      request.cartridgeGiven = true;
      request.cartridge = argument;
    }
  }
  return request;
}

CommandLineRequest ReadHeadlessArguments(const std::vector<std::string>& arguments) {
  CommandLineRequest request{CommandLineAction::Run, {}, false, {}, {}, false, false};
  if (AskedAlone(arguments, request, false)) return request;
  bool options = true;
  bool scriptGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--cartridge") {
      if (i + 1 == arguments.size()) return Refused("--cartridge needs a name");
      if (request.cartridgeGiven) return Refused("one cartridge at a time");
      request.cartridgeGiven = true;
      // The next argument is taken unread, even one starting with "-": "--cartridge -- s" gives
      // cartridge "--" and script "s", with options still accepted.
      request.cartridge = arguments[++i];
    } else if (options && argument == kTruePictureOption) {
      request.truePicture = true;
    } else if (options && argument == kTrueConsoleOption) {
      request.trueConsole = true;
    } else if (options && !argument.empty() && argument[0] == '-') {
      return Refused("unknown option " + argument);
    } else if (scriptGiven) {
      return Refused("one script at a time");
    } else {
      scriptGiven = true;
      request.script = argument;
    }
  }
  if (!scriptGiven) return Refused("no script");
  return request;
}

// Does not look at the action, and overwrites all the settings, so a request without a cartridge
// clears an earlier name.
void NameCartridge(const CommandLineRequest& request) {
  namedCartridge.given = request.cartridgeGiven;
  namedCartridge.name = request.cartridge;
  // The console's machine draws the console's own picture.
  truePicture = request.truePicture || request.trueConsole;
  trueConsole = request.trueConsole;
}

}  // namespace quazmir
