/*
 * Turns an 8-bit indexed picture into canvas pixels: the colour table is converted once, then each
 * index copies a ready pixel into a buffer that the caller has sized with rgba_size.
 */
#include "web/rgba_pixels.h"

#include <cstring>

#include "image/image_buffer.h"

uint64_t rgba_size(const uint8_t* header)
{
    // The 64-bit 4 comes first so that the whole product is 64-bit: 40000 x 40000 pixels need
    // 6.4e9 bytes.
    return uint64_t{4} * static_cast<uint32_t>(dib_width(header)) *
           static_cast<uint32_t>(dib_height(header));
}

void dib_to_rgba(uint8_t* header, uint8_t* rgba)
{
    const int32_t width = dib_width(header);
    const int32_t height = dib_height(header);
    // Each table entry as the 4 bytes of its pixel, ready to copy.
    const uint8_t* quads = header + dib_header_size(header);
    // Entries past the table's count stay zero, so their indices give transparent black.
    uint32_t pixels[DIB_COLOURS] = {};
    for (uint32_t i = 0; i < dib_colour_count(header) && i < DIB_COLOURS; ++i) {
        // Table entries are stored blue, green, red, so the first and third bytes swap.
        const uint8_t bytes[4] = {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i], 0xFF};
        std::memcpy(&pixels[i], bytes, 4);
    }
    for (int32_t y = 0; y < height; ++y) {
        // Rows count from the bottom: with height 3, output row 0 reads row 2.
        const uint8_t* row = dib_pixel_pointer(header, 0, height - 1 - y);
        uint8_t* out = rgba + uint64_t{4} * static_cast<uint32_t>(width) * static_cast<uint32_t>(y);
        for (int32_t x = 0; x < width; ++x, out += 4)
            std::memcpy(out, &pixels[row[x]], 4);
    }
}
