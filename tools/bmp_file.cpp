#include "tools/bmp_file.h"

#include <cerrno>
#include <unistd.h>

#include "image/image_buffer.h"

namespace {

void put_u32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

int write_all(int fd, const uint8_t* bytes, uint64_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return -1;
        if (written == 0) {
            errno = EIO;
            return -1;
        }
        bytes += written;
        size -= static_cast<uint64_t>(written);
    }
    return 0;
}

}  // namespace

void bmp_file_header(uint64_t dib_size, uint8_t* header)
{
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, static_cast<uint32_t>(BMP_FILE_HEADER_SIZE + dib_size));
    put_u32(header + 6, 0);
    put_u32(header + 10, BMP_FILE_HEADER_SIZE + DIB_BITS_OFFSET);
}

int write_bmp(int fd, GlobalHandle dib)
{
    uint8_t header[BMP_FILE_HEADER_SIZE];
    bmp_file_header(global_size(dib), header);
    const uint8_t* bytes = global_lock(dib);
    int result =
        write_all(fd, header, sizeof header) == 0 ? write_all(fd, bytes, global_size(dib)) : -1;
    int saved = errno;
    global_unlock(dib);
    errno = saved;
    return result;
}
