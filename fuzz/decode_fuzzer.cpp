// libFuzzer target: one file through load_jpeg (see check_one_file).
#include "fuzz/fuzz_checks.h"
#include "memory/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures too large for this process fail as out of memory, as they
    // would on a smaller machine.
    set_allocation_limit(uint64_t{256} << 20);
    if (!check_one_file(data, size))
        __builtin_trap();
    return 0;
}
