// Ending the program, and the clean-up the window runs when it is closed.
#include "platform/host/program_end.h"

#include <csignal>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/host/host.h"

namespace quazmir {

namespace {

CloseHandler closeHandler = nullptr;

// The signal that came, 0 while none has. Only the handler writes it.
volatile std::sig_atomic_t endSignal = 0;

struct EndSignal {
  int number;
  std::string_view name;
};
constexpr EndSignal kEndSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}};
// Signals a failing write raises: ignored, the write reports its reason.
constexpr int kWriteSignals[] = {SIGXFSZ, SIGPIPE};
constexpr int kHangUpAndQuitCount = 2;  // the first two of kEndSignals

// Which of kEndSignals have the note as their handler; whether the write
// signals are ignored by IgnoreWriteSignals.
bool caught[std::size(kEndSignals)] = {};
bool writeSignalsIgnored = false;

void NoteEndSignal(int number) { endSignal = number; }

void SetHandling(const EndSignal& signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the note is looked at by the polls.
  action.sa_flags = SA_RESTART;
  sigaction(signal.number, &action, nullptr);
}

// A signal ignored when the program started (nohup, a background job of a
// shell) stays ignored: whoever started it chose so.
bool IgnoredFromTheStart(const EndSignal& signal) {
  struct sigaction current {};
  return sigaction(signal.number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

// Thrown, not exit(): the entry point catches it, so the stack unwinds and
// the front end can close the window and its files in order.
void EndProgram(int status) { throw ProgramEnd{status}; }

void WriteErrorLine(std::string_view text) { std::cerr << "quazmir: " << text << std::endl; }

void WriteWarningLine(std::string_view text) {
  WriteErrorLine(text);
  CurrentHost().ShowNotice(std::string(text));
}

void InstallCloseHandler(CloseHandler handler) { closeHandler = handler; }

void RunCloseHandler() {
  if (closeHandler != nullptr) closeHandler();
}

void CatchEndSignals(EndSignals which) {
  const int count =
      which == EndSignals::All ? static_cast<int>(std::size(kEndSignals)) : kHangUpAndQuitCount;
  for (int i = 0; i < count; ++i) {
    if (caught[i] || IgnoredFromTheStart(kEndSignals[i])) continue;
    SetHandling(kEndSignals[i], NoteEndSignal);
    caught[i] = true;
  }
}

std::string_view EndSignalName() {
  const int number = endSignal;
  for (const EndSignal& signal : kEndSignals) {
    if (signal.number == number) return signal.name;
  }
  return {};
}

// The terminal may be gone with the signal: the clean-up comes before the
// line on standard error, and a write to a reader that has left does not
// end the program before its status is returned.
void EndIfSignalled() {
  if (endSignal == 0) return;
  RunCloseHandler();
  std::signal(SIGPIPE, SIG_IGN);
  WriteErrorLine(std::string(EndSignalName()) + " ends the program");
  EndProgram(kStatusEndedBySignal);
}

void IgnoreWriteSignals() {
  for (const int number : kWriteSignals) std::signal(number, SIG_IGN);
  writeSignalsIgnored = true;
}

void ReleaseEndSignals() {
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    if (caught[i]) SetHandling(kEndSignals[i], SIG_DFL);
    caught[i] = false;
  }
  if (writeSignalsIgnored) {
    for (const int number : kWriteSignals) std::signal(number, SIG_DFL);
  }
  writeSignalsIgnored = false;
  endSignal = 0;
}

}  // namespace quazmir
