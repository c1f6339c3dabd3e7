// Preloaded into the converter: the first fsync, made while the temporary
// file exists, raises the signal numbered by ORVANE_RAISE_AT_FSYNC first.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int fsync(int fd)
{
    static bool raised = false;
    const char* signal_number = std::getenv("ORVANE_RAISE_AT_FSYNC");
    if (!raised && signal_number != nullptr) {
        raised = true;
        std::raise(std::atoi(signal_number));
    }
    auto real_fsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real_fsync(fd);
}
