// Ending the program, and the clean-up the window runs when it is closed.
#include "platform/host/program_end.h"

#include <iostream>

namespace quazmir {

namespace {

CloseHandler closeHandler = nullptr;

}  // namespace

// Thrown, not exit(): the entry point catches it, so the stack unwinds and
// the front end can close the window and its files in order.
void EndProgram(int status) { throw ProgramEnd{status}; }

void WriteErrorLine(std::string_view text) { std::cerr << "quazmir: " << text << std::endl; }

void InstallCloseHandler(CloseHandler handler) { closeHandler = handler; }

void RunCloseHandler() {
  if (closeHandler != nullptr) closeHandler();
}

}  // namespace quazmir
