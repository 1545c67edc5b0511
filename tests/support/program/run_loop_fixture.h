// The processor's machine of support/machine/cpu_fixture.h, stepped by the
// run loop's own pass: the frame's timing, the interrupt and the debugger's
// step around each instruction.
#pragma once

#include "program/run/run_loop.h"
#include "support/machine/cpu_fixture.h"

namespace quazmir::test::run {

class CpuTest : public test::CpuTest {
 protected:
  static void Step(int count = 1) {
    for (int i = 0; i < count; ++i) ProcessorPass();
  }
};

}  // namespace quazmir::test::run
