#pragma once

namespace quazmir {

// Executes the instruction just fetched into CpuState: the first stage by
// opcodeGroup, then the second by operation.
void ExecuteInstruction();

}  // namespace quazmir
