#include "tools/picture_file.h"

#include <cerrno>
#include <unistd.h>

#include "image/image_buffer.h"
#include "image/png_file.h"

namespace {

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

// The PNG encoder's pieces go straight to the descriptor; the error of the
// write that failed is kept for the message.
struct PngTarget {
    int fd;
    int error;
};

bool write_png_piece(void* context, const uint8_t* bytes, size_t size)
{
    auto* target = static_cast<PngTarget*>(context);
    if (write_all(target->fd, bytes, size) == 0)
        return true;
    target->error = errno;
    return false;
}

int write_png_file(int fd, GlobalHandle dib)
{
    PngTarget target{fd, 0};
    int result = write_png(global_lock(dib), write_png_piece, &target);
    global_unlock(dib);
    // A failure that no write caused is the encoder's: its memory.
    errno = target.error != 0 ? target.error : ENOMEM;
    return result;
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
    int saved = errno;
    global_unlock(dib);
    errno = saved;
    return result;
}

int write_picture(int fd, GlobalHandle dib, PictureFormat format)
{
    return format == PICTURE_PNG ? write_png_file(fd, dib) : write_bmp(fd, dib);
}
