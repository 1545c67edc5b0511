// Placeholder: replaced when this subsystem is built.
#include "debugger/memory_watch.h"

namespace quazmir {
WatchSlot watchSlots[6];
void DrawWatchSlots() {}
void EditWatchSlot(int16_t) {}
void ResetWatchSlots() { for (auto& slot : watchSlots) slot = {}; }
}  // namespace quazmir
