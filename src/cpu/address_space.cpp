// Placeholder: replaced when this subsystem is built.
#include "cpu/address_space.h"

namespace quazmir {
PpuState ppu;
ControllerState controllers;
int16_t CpuRead(int32_t&) { return 0; }
void CpuWrite(int32_t&, int16_t) {}
void StackPush(int16_t) {}
int16_t StackPull() { return 0; }
void ResetAddressSpace() { ppu = {}; controllers = {}; }
}  // namespace quazmir
