// libFuzzer target: one file through load_jpeg (see check_one_file).
#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!check_one_file(data, size))
        __builtin_trap();
    return 0;
}
