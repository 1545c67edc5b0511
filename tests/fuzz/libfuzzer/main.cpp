// One libFuzzer program per target, chosen when compiling.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quazmir::fuzz::QUAZMIR_FUZZ_TARGET(data, size);
  return 0;
}
