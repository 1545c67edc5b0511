/*
 * Builds the save key from the loaded cartridge's name and a hash the caller passes in.
 */
#include "program/cartridge/cartridge_key.h"

#include <cstddef>

#include "program/program_state.h"

namespace quazmir {

namespace {

constexpr size_t kFolderHashDigits = 8;

}  // namespace

std::string CartridgeHash() { return loadedCartridgeHash; }

// An empty hash yields the name and a bare hyphen.
std::string CartridgeKey(const std::string& cartridgeHash) {
  return cartridgeName + "-" + cartridgeHash.substr(0, kFolderHashDigits);
}

}  // namespace quazmir
