// Preloaded into the converter. The first write, made while the temporary
// file exists, raises the signal numbered by ORVANE_RAISE_AT_WRITE first;
// each fsync appends "file" or "folder", for what it flushes, as a line to
// the file named by ORVANE_FSYNC_LOG.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    static bool raised = false;
    const char* signal_number = std::getenv("ORVANE_RAISE_AT_WRITE");
    if (!raised && signal_number != nullptr) {
        raised = true;
        std::raise(std::atoi(signal_number));
    }
    auto real_write =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    return real_write(fd, bytes, size);
}

extern "C" int fsync(int fd)
{
    if (const char* log = std::getenv("ORVANE_FSYNC_LOG")) {
        struct stat info = {};
        fstat(fd, &info);
        if (FILE* file = std::fopen(log, "a")) {
            std::fputs(S_ISDIR(info.st_mode) ? "folder\n" : "file\n", file);
            std::fclose(file);
        }
    }
    auto real_fsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real_fsync(fd);
}
