// The loaded cartridge's identity: its hash, and the key that names it
// where its saves and its own settings are kept.
#pragma once

#include <string>

namespace quazmir {

// The loaded cartridge's SHA-256 (taken once as it loads, over its header
// and the ROM the header claims), "" before one is loaded.
std::string CartridgeHash();

// The loaded cartridge as its saves name it: <cartridge>-<8 hex digits of
// its hash>, "DEMO.NES-f53ce472".
std::string CartridgeKey(const std::string& cartridgeHash);

}  // namespace quazmir
