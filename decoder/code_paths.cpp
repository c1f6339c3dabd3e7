#include "decoder/code_paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <thread>

namespace {

// Threads taken when neither a setting nor the option says. The threads
// decode the scan's data side by side, restart intervals or speculative
// chunks; beyond four the reading, the commits on the calling thread and the
// output's writing leave them little to gain.
constexpr unsigned AUTOMATIC_THREADS = 4;

// The CPUs this process may run on: its affinity mask, as taskset sets it.
// WebAssembly has no such mask; its engine says how many cores there are.
unsigned usable_cpus()
{
#if !defined(__EMSCRIPTEN__)
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
#endif
    // Also a machine of more CPUs than a cpu_set_t holds.
    return std::thread::hardware_concurrency();
}

// A whole positive number up to MAX_DECODE_THREADS, or 0 for anything else.
unsigned thread_count(const char* setting)
{
    if (setting == nullptr)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    if (end == setting || *end != '\0' || value <= 0)
        return 0;
    return static_cast<unsigned>(std::min<long>(value, MAX_DECODE_THREADS));
}

}  // namespace

CodePaths reference_code_paths()
{
    return CodePaths{};
}

CodePaths fastest_code_paths(unsigned threads)
{
    CodePaths paths;
    paths.fast_entropy = true;
    paths.transforms = fastest_code_path();
    paths.output = fastest_code_path();
    paths.mcu_loop = McuLoop::AUTOMATIC;
    paths.threads = static_cast<uint8_t>(std::clamp(threads, 1u, MAX_DECODE_THREADS));
    return paths;
}

CodePaths chosen_code_paths(const char* reference_setting, const char* threads_setting,
                            unsigned threads_option)
{
    if (reference_setting != nullptr && std::strcmp(reference_setting, "1") == 0)
        return reference_code_paths();
    unsigned threads = threads_option != 0 ? threads_option : thread_count(threads_setting);
    if (threads == 0)
        threads = std::clamp(usable_cpus(), 1u, AUTOMATIC_THREADS);
    return fastest_code_paths(threads);
}
