// Gray conversion and the two gray MCU output routines.
#include <algorithm>

#include "output/pixel_output.h"

namespace {

// Limiting the centred sample to -128..127 before the level shift is the same
// as limiting the shifted one to 0..255, and cannot wrap near the int16 ends.
int16_t gray_index(int16_t sample)
{
    return static_cast<int16_t>((std::clamp<int>(sample, -128, 127) + 128) >> 1);
}

}  // namespace

void convert_gray_block(int16_t* block)
{
    for (int i = 0; i < BLOCK_VALUES; ++i) {
        block[i] = gray_index(block[i]);
    }
}

void convert_gray_block_half(int16_t* block)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            int16_t& value = block[BLOCK_SIDE * r + c];
            value = gray_index(value);
        }
    }
}

void store_mcu_gray(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu)
{
    convert_gray_block(mcu);
    store_block(state, pixel_origin, mcu, state.out_x, state.out_y);
    advance_output_cursor(state, window, 8, 8);
}

void store_mcu_gray_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                         int16_t* mcu)
{
    convert_gray_block_half(mcu);
    store_block_half(state, pixel_origin, mcu, state.out_x, state.out_y);
    advance_output_cursor(state, window, 4, 4);
}
