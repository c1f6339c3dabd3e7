#include "decoder/error_report.h"
#include "image/colour_tables.h"
#include "image/image_buffer.h"

namespace {

// Frames larger than this in either direction are shown at half size when
// the size is left to the decoder.
constexpr uint16_t AUTO_MAX_WIDTH = 1100;
constexpr uint16_t AUTO_MAX_HEIGHT = 900;

void resolve_size_mode(DecoderState& state)
{
    if (static_cast<int8_t>(state.size_mode) < 0) {
        bool too_big = state.width > AUTO_MAX_WIDTH || state.height > AUTO_MAX_HEIGHT;
        state.size_mode = too_big ? SIZE_HALF : SIZE_FULL;
    } else if (state.size_mode != SIZE_FULL) {
        // Any other request is read as half size later on; keep it one value.
        state.size_mode = SIZE_HALF;
    }
}

uint16_t halved(uint16_t length)
{
    return static_cast<uint16_t>((uint32_t{length} + 1) / 2);
}

}  // namespace

int16_t setup_image(DecoderState& state)
{
    resolve_size_mode(state);

    state.grid_width = 8 * int32_t{state.block_cols};
    state.grid_height = 8 * int32_t{state.block_rows};
    // The lowest row of the topmost band: a 4:1:1 MCU is 16 rows high.
    state.out_x = 0;
    state.out_y = int32_t{state.height} - (state.image_type == IMAGE_411 ? 16 : 8);

    if (state.size_mode == SIZE_HALF) {
        state.width = halved(state.width);
        state.height = halved(state.height);
        state.out_y = (state.out_y + 1) >> 1;
        state.grid_width >>= 1;
        state.grid_height >>= 1;
    }

    state.out_width = state.width;
    state.out_height = state.height;
    state.row_stride = dib_row_stride(state.out_width);

    state.dib_handle = nullptr;
    state.dib_handle = create_dib(state.out_width, state.out_height);
    if (state.dib_handle == nullptr) {
        report_out_of_memory(state);
        return -1;
    }

    // The bits stay as allocated, zeros: row padding and pixels that no MCU
    // reaches (a scan covering less than the picture) come out reproducible.
    uint8_t* colour_table = global_lock(state.dib_handle) + DIB_HEADER_SIZE;
    if (state.gray_output) {
        write_gray_ramp(colour_table);
    } else {
        write_colour_cube(colour_table);
        fill_colour_index_table(state.colour_index_table);
    }
    global_unlock(state.dib_handle);
    return 0;
}
