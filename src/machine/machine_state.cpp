#include "machine/machine_state.h"

#include "machine/cpu/address_space.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"

namespace quazmir {

void ResetMachine() {
  for (int16_t& mask : BitMasks) mask = 0;
  ResetMemoryStore();
  ResetCpuState();
  ResetAddressSpace();
  ResetSoundUnit();
  ResetConsoleScreen();
}

}  // namespace quazmir
