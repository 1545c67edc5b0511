// Placeholder: replaced when this subsystem is built.
#include "ui/interface_palette.h"

namespace quazmir {
const int32_t InterfacePalette[16] = {};
void SetInterfacePalette() {}
void ShowLoadProgress() {}
}  // namespace quazmir
