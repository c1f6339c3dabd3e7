// The output cursor: the place of the next MCU, and the end of the picture.
#include <algorithm>
#include <limits>

#include "output/mcu_layout.h"
#include "output/pixel_output.h"

McuExtent mcu_extent(ImageType image_type, SizeMode size_mode)
{
    const McuLayout& layout = mcu_layout(image_type);
    const int32_t side = size_mode == SIZE_HALF ? BLOCK_SIDE / 2 : BLOCK_SIDE;
    return {layout.luma_columns * side, layout.luma_rows * side};
}

void advance_output_cursor(OutputState& output, int32_t mcu_width, int32_t mcu_height)
{
    // Steps are taken in 64 bits so that no cursor value can overflow.
    const int64_t next_x = int64_t{output.out_x} + mcu_width;
    if (next_x < output.grid_width) {
        output.out_x = static_cast<int32_t>(next_x);
        return;
    }
    output.out_x = 0;
    const int64_t next_y = int64_t{output.out_y} - mcu_height;
    output.out_y =
        static_cast<int32_t>(std::max<int64_t>(next_y, std::numeric_limits<int32_t>::min()));
    if (next_y <= -mcu_height) {
        output.image_done = true;
        return;
    }
    if (output.show_progress != nullptr) {
        output.show_progress(output.window, output.out_y, output.out_height);
    }
}
