/*
 * Writes the header of a packed DIB byte by byte, finds its colour table and pixels from the
 * header's fields, and makes the BMP file header. create_dib returns its block unlocked;
 * lock_dib_pixels gives access to the pixels until the matching unlock_dib.
 */
#include "image/image_buffer.h"

#include <cstring>

#include "image/dib_header.h"

namespace {

void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value)
{
    put_u16(at, static_cast<uint16_t>(value));
    put_u16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

uint32_t dib_row_stride(uint32_t width)
{
    return static_cast<uint32_t>(dib_row_bytes(width, DIB_BIT_COUNT));
}

GlobalHandle create_dib(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return nullptr;
    // Multiplied in 64 bits, so that an oversized picture fails the check below instead of
    // wrapping to a small size. A zero width or height passes and gives a block of header and
    // table only.
    uint64_t size_image = uint64_t(height) * dib_row_stride(static_cast<uint32_t>(width));
    if (size_image > UINT32_MAX)
        return nullptr;

    uint8_t header[DIB_HEADER_SIZE] = {};
    put_u32(header + BI_SIZE, DIB_HEADER_SIZE);
    put_u32(header + BI_WIDTH, static_cast<uint32_t>(width));
    put_u32(header + BI_HEIGHT, static_cast<uint32_t>(height));
    put_u16(header + BI_PLANES, 1);
    put_u16(header + BI_BIT_COUNT, DIB_BIT_COUNT);
    put_u32(header + BI_SIZE_IMAGE, static_cast<uint32_t>(size_image));
    put_u32(header + BI_CLR_USED, DIB_COLOURS);
    // Compression (BI_RGB), resolution and important colours stay 0.

    GlobalHandle handle = global_alloc(DIB_BITS_OFFSET + size_image);
    if (handle == nullptr)
        return nullptr;
    std::memcpy(global_lock(handle), header, sizeof header);
    global_unlock(handle);
    return handle;
}

uint16_t dib_colour_count(const uint8_t* header)
{
    // A count in the header wins; zero stands for the full table at 1, 4 or 8 bits and for no
    // table at other depths.
    uint32_t used = dib_colours_used(header);
    if (used != 0)
        return static_cast<uint16_t>(used);
    switch (dib_bit_count(header)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

uint32_t dib_colour_table_size(const uint8_t* header)
{
    return uint32_t{dib_colour_count(header)} * 4;
}

// In a DIB from create_dib with width 5 the stride is 8, so byte 3 of row 2 lies at 40 + 1024 + 2
// * 8 + 3 = 1083.
uint8_t* dib_pixel_pointer(uint8_t* header, int32_t x, int32_t y)
{
    // 64-bit offsets: the bits of the largest frames exceed 2^31 bytes.
    int64_t offset = int64_t{dib_header_size(header)} + dib_colour_table_size(header) +
                     int64_t{y} * dib_stride(header) + x;
    return header + offset;
}

uint8_t* lock_dib_pixels(GlobalHandle handle, int32_t x, int32_t y)
{
    return dib_pixel_pointer(global_lock(handle), x, y);
}

void unlock_dib(GlobalHandle handle)
{
    global_unlock(handle);
}

void bmp_file_header(uint32_t dib_size, uint32_t bits_offset, uint8_t* header)
{
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, BMP_FILE_HEADER_SIZE + dib_size);
    put_u32(header + 6, 0);
    // Counted from the start of the file: 14 + 1064 = 1078 for a DIB from create_dib.
    put_u32(header + 10, BMP_FILE_HEADER_SIZE + bits_offset);
}
