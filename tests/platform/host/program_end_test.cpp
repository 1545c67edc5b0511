#include "platform/host/program_end.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using SystemTest = test::QuazmirTest;

int cleanUps = 0;
void CountCleanUp() { ++cleanUps; }

// The handler only notes the signal; the end, with the clean-up first,
// comes where the note is looked at.
TEST_F(SystemTest, ASignalIsNotedAndEndsTheProgramWhereItIsLookedAt) {
  cleanUps = 0;
  InstallCloseHandler(CountCleanUp);
  CatchEndSignals(EndSignals::All);
  EndIfSignalled();  // no signal yet: nothing happens
  EXPECT_EQ(cleanUps, 0);
  ASSERT_EQ(std::raise(SIGQUIT), 0);
  EXPECT_EQ(EndSignalName(), "SIGQUIT");
  EXPECT_EQ(cleanUps, 0);
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    EndIfSignalled();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, kStatusEndedBySignal);
  EXPECT_EQ(cleanUps, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quazmir: SIGQUIT ends the program\n");
  ReleaseEndSignals();
  EXPECT_EQ(EndSignalName(), "");
}

TEST_F(SystemTest, IgnoredSignalsStayIgnoredAndTheWindowLeavesTwoToSdl) {
  std::signal(SIGHUP, SIG_IGN);
  CatchEndSignals(EndSignals::HangUpAndQuit);
  ASSERT_EQ(std::raise(SIGHUP), 0);
  EXPECT_EQ(EndSignalName(), "");
  struct sigaction terminate {};
  sigaction(SIGTERM, nullptr, &terminate);
  EXPECT_EQ(terminate.sa_handler, SIG_DFL);
  ReleaseEndSignals();
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace quazmir
