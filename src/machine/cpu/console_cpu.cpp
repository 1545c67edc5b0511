/*
 * Defines the console processor's state; its reset zeroes every field, a halt included.
 */
#include "machine/cpu/console_cpu.h"

namespace quazmir {

ConsoleCpuState consoleCpu;
void ResetConsoleCpuState() { consoleCpu = {}; }

}  // namespace quazmir
