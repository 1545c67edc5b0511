/*
 * Holds the single processor state and zeroes it on reset.
 */
#include "machine/cpu/cpu_state.h"

namespace quazmir {

CpuState cpu;
void ResetCpuState() { cpu = {}; }

}  // namespace quazmir
