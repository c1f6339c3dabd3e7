#include "output/setup_image.h"

#include "image/colour_tables.h"
#include "image/image_buffer.h"
#include "output/pixel_output.h"

namespace {

// Frames larger than this in either direction are shown at half size when
// the size is left to the decoder.
constexpr uint16_t AUTO_MAX_WIDTH = 1100;
constexpr uint16_t AUTO_MAX_HEIGHT = 900;

SizeMode resolved_size_mode(SizeMode size_mode, const FrameLayout& frame)
{
    if (size_mode == SIZE_AUTO) {
        bool too_big = frame.width > AUTO_MAX_WIDTH || frame.height > AUTO_MAX_HEIGHT;
        return too_big ? SIZE_HALF : SIZE_FULL;
    }
    // Any other request is read as half size later on; keep it one value.
    return size_mode == SIZE_FULL ? SIZE_FULL : SIZE_HALF;
}

uint16_t halved(uint16_t length)
{
    return static_cast<uint16_t>((uint32_t{length} + 1) / 2);
}

}  // namespace

bool setup_image(OutputState& output, const FrameLayout& frame, SizeMode& size_mode)
{
    size_mode = resolved_size_mode(size_mode, frame);

    output.grid_width = 8 * int32_t{frame.block_cols};
    output.grid_height = 8 * int32_t{frame.block_rows};
    output.out_width = frame.width;
    output.out_height = frame.height;
    // The lowest row of the topmost band, one full-size MCU high.
    output.out_x = 0;
    output.out_y = int32_t{frame.height} - mcu_extent(frame.image_type, SIZE_FULL).height;

    if (size_mode == SIZE_HALF) {
        output.out_width = halved(frame.width);
        output.out_height = halved(frame.height);
        output.out_y = (output.out_y + 1) >> 1;
        output.grid_width >>= 1;
        output.grid_height >>= 1;
    }
    output.row_stride = dib_row_stride(output.out_width);

    output.dib_handle = create_dib(output.out_width, output.out_height);
    if (output.dib_handle == nullptr)
        return false;

    // The bits stay as allocated, zeros: row padding and pixels that no MCU
    // reaches (a scan covering less than the picture) come out reproducible.
    uint8_t* colour_table = global_lock(output.dib_handle) + DIB_HEADER_SIZE;
    if (output.gray_output) {
        write_gray_ramp(colour_table);
    } else {
        write_colour_cube(colour_table);
        fill_colour_index_table(output.colour_index_table);
        output.standard_colour_index = true;
    }
    global_unlock(output.dib_handle);
    return true;
}
