// Placeholder: replaced when this subsystem is built.
#include "memory/cartridge_loader.h"

namespace quazmir {
void LoadCartridge(std::string_view) {}
}  // namespace quazmir
