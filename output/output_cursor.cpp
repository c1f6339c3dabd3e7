// The output cursor: the place of the next MCU, and the end of the picture.
#include <algorithm>
#include <limits>

#include "output/pixel_output.h"

void advance_output_cursor(DecoderState& state, WindowHandle window, int32_t mcu_width,
                           int32_t mcu_height)
{
    // Steps are taken in 64 bits so that no cursor value can overflow.
    const int64_t next_x = int64_t{state.out_x} + mcu_width;
    if (next_x < state.grid_width) {
        state.out_x = static_cast<int32_t>(next_x);
        return;
    }
    state.out_x = 0;
    const int64_t next_y = int64_t{state.out_y} - mcu_height;
    state.out_y =
        static_cast<int32_t>(std::max<int64_t>(next_y, std::numeric_limits<int32_t>::min()));
    if (next_y <= -mcu_height) {
        state.image_done = 1;
        return;
    }
    if (state.show_progress != nullptr) {
        state.show_progress(window, state.out_y, state.out_height);
    }
}
