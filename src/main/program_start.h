// What the two programs do alike before they run: --help and --version are
// answered on standard output, a command line that is refused is told on
// standard error with the usage line, and otherwise the cartridge it names
// is handed on.
#pragma once

#include <iostream>
#include <optional>

#include "program/command_line.h"
#include "program/program_state.h"

namespace quazmir {

constexpr int kStatusUsage = 2;

struct ProgramName {
  const char* name;         // "quazmir"
  const char* usage;        // the usage line that follows a refusal
  const char* versionNote;  // after the version line, "" for none
  void (*printUsage)();     // the whole of --help
};

// The status to end with at once, or none when the program runs.
inline std::optional<int> StartFromCommandLine(const CommandLineRequest& request,
                                               const ProgramName& program) {
  switch (request.action) {
    case CommandLineAction::Help:
      program.printUsage();
      return 0;
    case CommandLineAction::Version:
      std::cout << "QUAZMIR " << kVersionLine << program.versionNote << "\n";
      return 0;
    case CommandLineAction::Refuse:
      std::cerr << program.name << ": " << request.problem << "; usage: " << program.usage << "\n";
      return kStatusUsage;
    case CommandLineAction::Run:
      break;
  }
  NameCartridge(request);
  return std::nullopt;
}

}  // namespace quazmir
