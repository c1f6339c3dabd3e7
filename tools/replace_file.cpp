#include "tools/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "tools/bmp_file.h"
#include "tools/signal_guard.h"

namespace {

// Owner and group first: a change of owner may clear mode bits.
int take_attributes(int fd, const struct stat* old)
{
    if (old == nullptr) {
        mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask);
    }
    if (fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    return fchmod(fd, old->st_mode & 0777);
}

int write_temp(int fd, const struct stat* old, GlobalHandle dib, bool durable)
{
    if (take_attributes(fd, old) != 0 || write_bmp(fd, dib) != 0 || (durable && fsync(fd) != 0))
        return -1;
    return 0;
}

}  // namespace

int replace_file(const char* path, const struct stat* old, GlobalHandle dib, bool durable)
{
    std::string full = path;
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);

    int dir_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return -1;
    int fd = create_guarded_temp(dir_fd);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (write_temp(fd, old, dib, durable) != 0)
            failure = errno;
        if (close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure == 0 && rename_guarded_temp(name.c_str()) != 0)
            failure = errno;
        if (failure != 0)
            remove_guarded_temp();
    }
    // The rename itself reaches the disk with the folder.
    if (failure == 0 && durable)
        fsync(dir_fd);
    close(dir_fd);
    errno = failure;
    return failure == 0 ? 0 : -1;
}
