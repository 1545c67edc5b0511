#include "machine/cpu/cpu_state.h"

namespace quazmir {

CpuState cpu;
int16_t BitMasks[8];

void FillBitMasks() {
  for (int k = 0; k < 8; ++k) BitMasks[k] = static_cast<int16_t>(1 << k);
}

void ResetCpuState() { cpu = {}; }

}  // namespace quazmir
