// Ending the program: one call that unwinds to the entry point.
#pragma once

#include <string_view>

namespace quazmir {

// Thrown by EndProgram and caught by the entry point (and by tests).
struct ProgramEnd {
  int status;
};

[[noreturn]] void EndProgram(int status = 0);

// The program itself, as a front end runs it: runs the main sequence and
// returns the exit status (it ends through ProgramEnd, caught inside).
using ProgramMain = int (*)();

// One line on the host's standard error, after the program's name:
// "quazmir: TEXT". The program says why it ends after an error this way.
void WriteErrorLine(std::string_view text);
// A warning the program plays on after: on standard error as WriteErrorLine
// writes it, and shown by the front end for a while (ShowNotice).
void WriteWarningLine(std::string_view text);

// Called by the window when the user closes it, before the program ends
// (the program installs its clean-up of the scratch files here).
using CloseHandler = void (*)();
void InstallCloseHandler(CloseHandler handler);
void RunCloseHandler();

// Ends the user did not choose: a signal asking the program to stop (the
// terminal closed, SIGQUIT, SIGTERM, SIGINT). The handler only notes which
// signal came; the front end looks at the note wherever the program polls
// the keyboard or waits (so in the run loop, the key waits and the frame
// step, never inside a memory access), and there, outside the handler, EndIfSignalled runs the
// close handler's clean-up and ends with kStatusEndedBySignal.
enum class EndSignals {
  HangUpAndQuit,  // SIGHUP and SIGQUIT (the window has SIGINT and SIGTERM as quit events)
  All,            // SIGHUP, SIGQUIT, SIGTERM, SIGINT, SIGUSR1, SIGUSR2 and SIGALRM
};
constexpr int kStatusEndedBySignal = 1;
// A signal that was ignored when the program started stays ignored.
void CatchEndSignals(EndSignals which);
// The name of the signal that came ("SIGHUP"), "" while none has.
std::string_view EndSignalName();
void EndIfSignalled();
// SIGXFSZ (a file-size limit) and SIGPIPE (a reader that has gone) are
// ignored, so the write that raised one fails with its reason and the
// program ends through its own clean-up.
void IgnoreWriteSignals();
// Puts the signals' usual handling back (the write signals' too) and
// forgets a signal that came.
void ReleaseEndSignals();

// Says that the next wait for a key is the last thing the program does, so
// that the window can tell the user a key closes it.
void AnnounceClosingKeyWait();

}  // namespace quazmir
