// Feeds arbitrary bytes to load_jpeg through a file in memory. The first
// byte picks the display choices (gray only, and full, half or automatic
// size); the rest is the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "decoder/decoder.h"

namespace {

int memory_file()
{
    static int fd = memfd_create("orvane-fuzz", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Pictures too large for this process fail as out of memory, as they
    // would on a smaller machine.
    set_allocation_limit(uint64_t{256} << 20);
    int fd = memory_file();
    if (ftruncate(fd, 0) != 0 ||
        pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
        return 0;
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    static constexpr uint8_t size_modes[] = {SIZE_FULL, SIZE_HALF, SIZE_AUTO, SIZE_AUTO};
    auto state = std::make_unique<DecoderState>();
    GlobalHandle dib =
        load_jpeg(*state, nullptr, path.c_str(), data[0] & 1, size_modes[data[0] >> 1 & 3]);
    if (dib == nullptr && state->error_text[0] == '\0')
        __builtin_trap();  // every failure must leave a message
    global_free(dib);
    if (global_blocks_alive() != 0)
        __builtin_trap();
    return 0;
}
