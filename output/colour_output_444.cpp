// 4:4:4 colour output: every luma sample has chroma samples of its own.
// MCU: block 0 luma, block 1 Cb, block 2 Cr.
#include "output/colour_conversion.h"
#include "output/pixel_output.h"

namespace {

template <int SIZE>
void convert_444_block(const DecoderState& state, int16_t* mcu,
                       const DitherTable<SIZE, SIZE>& dither)
{
    int16_t* luma = mcu;
    const int16_t* cb = mcu + BLOCK_VALUES;
    const int16_t* cr = mcu + 2 * BLOCK_VALUES;
    for (int r = 0; r < SIZE; ++r) {
        for (int c = 0; c < SIZE; ++c) {
            const int i = BLOCK_SIDE * r + c;
            luma[i] = static_cast<int16_t>(colour_index(
                state.colour_index_table, luma_term(luma[i]), chroma_terms(cb[i], cr[i]),
                dither.red[r][c], dither.green[r][c], dither.blue[r][c]));
        }
    }
}

}  // namespace

void store_mcu_444(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (x < state.grid_width && y < state.grid_height && x > -8 && y > -8) {
        if (state.gray_output) {
            convert_gray_block(mcu);
        } else {
            convert_444_block<8>(state, mcu, dither_8x8);
        }
        store_block(state, pixel_origin, mcu, x, y);
    }
    advance_output_cursor(state, window, 8, 8);
}

void store_mcu_444_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (static_cast<uint32_t>(x) < state.out_width && y < state.out_height && x > -4 && y > -4) {
        if (state.gray_output) {
            convert_gray_block_half(mcu);
        } else {
            convert_444_block<4>(state, mcu, dither_4x4);
        }
        store_block_half(state, pixel_origin, mcu, x, y);
    }
    advance_output_cursor(state, window, 4, 4);
}
