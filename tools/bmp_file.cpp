/*
 * Writes a DIB as a BMP file to an open descriptor, header first, and leaves closing it to the
 * caller.
 */
#include "tools/bmp_file.h"

#include <cerrno>
#include <unistd.h>

#include "image/image_buffer.h"

namespace {

int write_all(int fd, const uint8_t* bytes, uint64_t size)
{
    while (size > 0) {
        // A pipe or socket may take fewer bytes than asked, so the loop goes on from where the
        // last write stopped.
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

int write_bmp(int fd, GlobalHandle dib)
{
    uint8_t header[BMP_FILE_HEADER_SIZE];
    // create_dib keeps every DIB small enough for the file's 32-bit size.
    bmp_file_header(static_cast<uint32_t>(global_size(dib)), DIB_BITS_OFFSET, header);
    const uint8_t* bytes = global_lock(dib);
    int result =
        write_all(fd, header, sizeof header) == 0 ? write_all(fd, bytes, global_size(dib)) : -1;
    // Unlocking may change errno, which the caller reads after a failure.
    int saved = errno;
    global_unlock(dib);
    errno = saved;
    return result;
}
