#include "app/shared_state.h"

#include "cpu/address_space.h"
#include "cpu/cpu_state.h"
#include "debugger/memory_watch.h"
#include "memory/memory_store.h"
#include "platform/host.h"
#include "ui/fonts.h"
#include "video/console_screen.h"
#include "video/frame_step.h"

namespace quazmir {

int16_t debuggerMode;
int16_t showFrameRate;
std::string cartridgeName;
int16_t BitMasks[8];

void ResetAllState() {
  debuggerMode = 0;
  showFrameRate = 0;
  cartridgeName.clear();
  for (int16_t& mask : BitMasks) mask = 0;
  ResetPlatform();
  ResetMemoryStore();
  ResetCpuState();
  ResetAddressSpace();
  ResetConsoleScreen();
  ResetFrameStep();
  ResetFonts();
  ResetWatchSlots();
}

}  // namespace quazmir
