#include "tools/same_file.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t COMPARED_BYTES = 65536;  // read from each file at a time

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_size_and_time(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Up to `size` bytes from `offset`, fewer only at the end of the file; -1
// after a read error.
ssize_t read_at(int fd, uint8_t* buffer, size_t size, off_t offset)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// 1 when the two files hold the same bytes, 0 when they differ, -1 when one
// could not be read. pread leaves the input's position where it was.
int compare_contents(int a, int b)
{
    std::vector<uint8_t> buffers(2 * COMPARED_BYTES);
    uint8_t* from_a = buffers.data();
    uint8_t* from_b = from_a + COMPARED_BYTES;
    for (off_t offset = 0;; offset += static_cast<off_t>(COMPARED_BYTES)) {
        ssize_t got_a = read_at(a, from_a, COMPARED_BYTES, offset);
        ssize_t got_b = read_at(b, from_b, COMPARED_BYTES, offset);
        if (got_a < 0 || got_b < 0)
            return -1;
        if (got_a != got_b || std::memcmp(from_a, from_b, static_cast<size_t>(got_a)) != 0)
            return 0;
        if (got_a == 0)
            return 1;
    }
}

bool same_contents(int input_fd, const OutputTarget& target)
{
    // Without O_NONBLOCK a FIFO put there meanwhile would hold the open.
    int fd =
        openat(target.folder, target.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info = {};
    int same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? compare_contents(input_fd, fd) : 0;
    close(fd);
    return same != 0;
}

}  // namespace

bool is_input_file(const InputFile& input, const OutputTarget& target)
{
    if (!target.exists || !S_ISREG(input.info.st_mode) || !S_ISREG(target.info.st_mode))
        return false;
    if (same_inode(input.info, target.info))
        return true;
    return target.kind == OUTPUT_REPLACE && same_size_and_time(input.info, target.info) &&
           same_contents(fileno(input.file), target);
}
