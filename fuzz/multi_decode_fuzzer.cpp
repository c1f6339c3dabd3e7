// libFuzzer target: up to three files decoded in one state, each compared
// with its decode in a fresh state (see check_file_sequence).
#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!check_file_sequence(data, size))
        __builtin_trap();
    return 0;
}
