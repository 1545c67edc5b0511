#pragma once

#include <cstdint>

namespace quazmir {

struct WatchSlot {
  int32_t kind;  // 0 none, 1 processor, 2 picture processor, 3 sprite memory
  int32_t address;
};
extern WatchSlot watchSlots[6];

void DrawWatchSlots();
void EditWatchSlot(int16_t slot);

void ResetWatchSlots();

}  // namespace quazmir
