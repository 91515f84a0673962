// One libFuzzer program per entry point (FUZZ_ENTRY is set by the build).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FUZZ_ENTRY(data, size);
}
