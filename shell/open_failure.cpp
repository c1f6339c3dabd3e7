/*
 * Finds out why a picture cannot be opened by opening it once more and checking what kind of file
 * it is.
 */
#include "shell/open_failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string open_failure_reason(const std::string& path)
{
    // As the decoder opens it: without waiting for a FIFO's writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info = {};
    int status = fstat(fd, &info);
    // Saved before close, which may change errno.
    int error = errno;
    close(fd);
    if (status != 0)
        return std::strerror(error);
    // Opening a folder read-only succeeds, so it needs this test.
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode))
        return "Not a regular file";
    return {};
}
