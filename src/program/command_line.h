// The one argument the program reads: the name of a cartridge to start,
// typed into the title screen's field for the user. Arguments that begin
// with "-" are options, and "--" ends them.
#pragma once

#include <string>
#include <vector>

namespace quazmir {

enum class CommandLineAction { Run, Help, Version, Refuse };

struct CommandLineRequest {
  CommandLineAction action;
  std::string problem;  // why it is refused
  bool cartridgeGiven;
  std::string cartridge;
  std::string script;  // the headless runner's script
  bool truePicture;    // --true-picture: the console's own picture
  bool trueConsole;    // --true-console: the console's processor and picture
};

// quazmir [--help | -h | --version] [--true-picture] [--true-console] [--] [CARTRIDGE]
CommandLineRequest ReadWindowArguments(const std::vector<std::string>& arguments);
// quazmir-headless [--help | --version] [--true-picture] [--true-console] [--cartridge CARTRIDGE]
// [--] SCRIPT
CommandLineRequest ReadHeadlessArguments(const std::vector<std::string>& arguments);

// Hands the cartridge of a request to the main sequence, and the picture
// it asks for to the renderer.
void NameCartridge(const CommandLineRequest& request);

}  // namespace quazmir
