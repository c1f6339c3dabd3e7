#include "tools/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "tools/picture_file.h"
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

int write_temp(int fd, const struct stat* old, GlobalHandle dib, PictureFormat format, bool durable)
{
    if (take_attributes(fd, old) != 0 || write_picture(fd, dib, format) != 0 ||
        (durable && fsync(fd) != 0))
        return -1;
    return 0;
}

// The rename itself reaches the disk with the folder. Its fsync needs the
// folder open for reading; without read permission the file alone has been
// flushed.
void sync_folder(int dir_fd)
{
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

int replace_file(int folder, const char* name, const struct stat* old, GlobalHandle dib,
                 PictureFormat format, bool durable)
{
    int fd = create_guarded_temp(folder);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (write_temp(fd, old, dib, format, durable) != 0)
            failure = errno;
        if (close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure == 0 && rename_guarded_temp(name) != 0)
            failure = errno;
        if (failure != 0)
            remove_guarded_temp();
    }
    if (failure == 0 && durable)
        sync_folder(folder);
    errno = failure;
    return failure == 0 ? 0 : -1;
}
