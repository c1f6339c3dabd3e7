/*
 * Opens an existing device, FIFO or socket for writing, and releases a waiting FIFO reader when
 * there is no picture.
 */
#include "tools/open_into.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int connect_socket(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

int open_into(OutputTarget& target)
{
    int fd = S_ISSOCK(target.info.st_mode)
                 ? connect_socket(target.path)
                 : openat(target.folder, target.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat info = {};
    // The path may have changed since it was examined. The open did not truncate, so the regular
    // file is still intact.
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        close(fd);
        target.kind = OUTPUT_REPLACE;
        target.info = info;
        return -1;
    }
    return fd;
}

// Opening the write end and closing it at once gives the reader its end of file. O_NONBLOCK keeps
// the open from waiting.
void end_fifo_reader(const OutputTarget& target)
{
    if (target.kind != OUTPUT_INTO || !S_ISFIFO(target.info.st_mode))
        return;
    // Without a reader the open fails at once, and nothing is needed.
    int fd = openat(target.folder, target.name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
}
