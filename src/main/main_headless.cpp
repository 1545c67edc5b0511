// quazmir-headless SCRIPT: the program with a virtual display and keys from
// a script. --help and --version are answered; any other argument is the
// script.
#include <iostream>
#include <string_view>

#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "program/program_state.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "QUAZMIR " << quazmir::kVersionLine << " (headless)\n";
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << "usage: quazmir-headless SCRIPT\n"
                 "\n"
                 "Runs QUAZMIR with a virtual display and the keys of SCRIPT, one command a\n"
                 "line ('#' starts a comment):\n"
                 "  type TEXT         type the characters of TEXT\n"
                 "  key NAME ...      press keys (ENTER ESC F1 ... or one character)\n"
                 "  polls N           let the program find the keyboard empty N times\n"
                 "  screenshot FILE   save the shown picture as a PNG\n"
                 "  stats FILE        write flips, reads, writes and seconds\n"
                 "  audio FILE        from here on, write all sound to FILE (WAV)\n"
                 "  stop              end at once\n"
                 "Exit status: the program's own, 2 for a bad script, 3 when the program\n"
                 "waits for a key after the script has run out.\n";
    return 0;
  }
  return quazmir::RunHeadless(argc, argv, quazmir::RunMainSequence);
}
