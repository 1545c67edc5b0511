/*
 * Checks the processor's special memory accesses: the pseudo addresses that stand for the operand
 * and the accumulator, and the stack pointer's wrap at both ends of $0100-$01FF.
 */
#include "machine/cpu/processor_access.h"

#include "support/machine/cpu_fixture.h"

namespace quazmir {
namespace {

using test::CpuTest;

TEST_F(CpuTest, PseudoAddressesReachTheOperandAndTheAccumulator) {
  cpu.operand1 = 0x37;
  cpu.a = 0x12;
  EXPECT_EQ(Read(kImmediateAddress), 0x37);
  EXPECT_EQ(Read(kAccumulatorAddress), 0x12);
  Write(kAccumulatorAddress, 0x34);
  EXPECT_EQ(cpu.a, 0x34);
  // A write to the immediate address is dropped: neither the accumulator nor the operand changes.
  Write(kImmediateAddress, 0x56);
  EXPECT_EQ(cpu.a, 0x34);
  EXPECT_EQ(cpu.operand1, 0x37);
}

TEST_F(CpuTest, StackWrapsInsideItsPage) {
  cpu.s = 0x00;
  StackPush(0x12);
  EXPECT_EQ(Peek(0x0100), 0x12);
  EXPECT_EQ(cpu.s, 0xFF);
  StackPush(0x34);
  EXPECT_EQ(Peek(0x01FF), 0x34);
  EXPECT_EQ(cpu.s, 0xFE);
  cpu.s = 0xFF;
  EXPECT_EQ(StackPull(), 0x12);  // from $0100
  EXPECT_EQ(cpu.s, 0x00);
}

}  // namespace
}  // namespace quazmir
