// quazmir-headless [--cartridge NAME] SCRIPT: the program with a virtual
// display and keys from a script. --help and --version are answered;
// --cartridge names the cartridge as the window's argument does.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "main/program_start.h"
#include "platform/headless/headless.h"
#include "program/command_line.h"
#include "program/main_sequence.h"
#include "program/program_state.h"

namespace {

// Shared by PrintUsage and the ProgramName in main, so the full help and the short usage line
// cannot drift apart.
constexpr const char* kUsage =
    "quazmir-headless [--true-picture | --true-console] [--cartridge NAME] SCRIPT";

// Handed to StartFromCommandLine as a function inside ProgramName, so the long text is written
// only if it is called.
void PrintUsage() {
  std::cout << "usage: " << kUsage
            << "\n"
               "\n"
               "Runs QUAZMIR with a virtual display and the keys of SCRIPT, one command a\n"
               "line ('#' starts a comment):\n"
               "  type TEXT         type the characters of TEXT\n"
               "  key NAME ...      press keys (ENTER ESC F1 ... or one character)\n"
               "  hold NAME ...     press keys and keep them held down\n"
               "  release NAME ...  let held keys go\n"
               "  polls N           let the program find the keyboard empty N times\n"
               "  screenshot FILE   save the shown picture as a PNG\n"
               "  stats FILE        write flips, reads, writes and seconds\n"
               "  audio FILE        from here on, write all sound to FILE (WAV)\n"
               "  save DIR          save the machine into the folder DIR at this frame's end\n"
               "  load DIR          load the machine from the folder DIR (a refused save is\n"
               "                    said on standard error, and the run goes on)\n"
               "  reset             the console's reset button\n"
               "  stop              end at once\n"
               "--cartridge NAME types NAME into the title screen's field, as quazmir NAME\n"
               "does; --true-picture draws the console's own picture, as quazmir\n"
               "--true-picture does; --true-console runs the console's own processor and\n"
               "picture, as quazmir --true-console does (reset starts a halted processor\n"
               "again); -- ends the options.\n"
               "Exit status: the program's own, 2 for a bad script, 3 when the program\n"
               "waits for a key after the script has run out. Every end but stop deletes\n"
               "the scratch files.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Starts at argv + 1 because the reader expects the arguments without the program's own name.
  const quazmir::CommandLineRequest request =
      quazmir::ReadHeadlessArguments(std::vector<std::string>(argv + 1, argv + argc));
  // The usage's status is a bad script's too.
  const quazmir::ProgramName program{"quazmir-headless", kUsage, " (headless)", PrintUsage};
  // The test is whether a status is present, not its value: a status of 0 also ends the program
  // here, and only an empty optional goes on to the run.
  if (const std::optional<int> status = quazmir::StartFromCommandLine(request, program)) {
    return *status;
  }
  // A copy, because request is const and the argument array below needs writable characters. It
  // must outlive the RunHeadless call, which is given a pointer into it.
  std::string script = request.script;
  // Rebuilds an argument list in main's own form, with the options already taken out: for
  // "quazmir-headless --cartridge DEMO.NES run.txt" it holds the program name and "run.txt". The
  // closing null follows the convention for argv and is not counted, hence the 2 passed below.
  char* scriptArguments[] = {argv[0], script.data(), nullptr};
  // The program's main sequence is passed in as a function, the same one the window's main passes
  // to RunWindow, and the result becomes the exit status.
  return quazmir::RunHeadless(2, scriptArguments, quazmir::RunMainSequence);
}
