#include "machine/picture/ppu_state.h"

namespace quazmir {

PpuState ppu;
void ResetPpuState() { ppu = {}; }

}  // namespace quazmir
