/*
 * Holds the picture registers every renderer shares; a reset zeroes both sets, writesIgnored
 * included.
 */
#include "machine/picture/ppu_state.h"

namespace quazmir {

PpuState ppu;
ConsolePpuState consolePpu;
void ResetPpuState() {
  ppu = {};
  consolePpu = {};
}

}  // namespace quazmir
