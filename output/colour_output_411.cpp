// 4:1:1 colour output: one chroma sample serves a 2 x 2 square of pixels.
// MCU: blocks 0 to 3 luma (top left, top right, bottom left, bottom right),
// block 4 Cb, block 5 Cr.
#include "output/colour_conversion.h"
#include "output/pixel_output.h"

namespace {

// Converts a luma block pair of SIZE x SIZE samples (8 at full size, 4 at
// half size). Chroma column j covers pair columns 2j and 2j + 1, in the left
// block while j < SIZE / 2. Dither cells come from dither_8x8 at the pixel's
// block row and its pair column mod 8: the block column at full size, the
// column across the pair (0 to 7) at half size.
template <int SIZE>
void convert_pair(const DecoderState& state, int16_t* left_block, const int16_t* cb_block,
                  int first_chroma_row)
{
    constexpr int HALF = SIZE / 2;
    int16_t* luma[2] = {left_block, left_block + BLOCK_VALUES};
    const int16_t* cr_block = cb_block + BLOCK_VALUES;
    for (int i = 0; i < HALF; ++i) {
        const int chroma_row = BLOCK_SIDE * (first_chroma_row + i);
        for (int j = 0; j < SIZE; ++j) {
            const ChromaTerms chroma =
                chroma_terms(cb_block[chroma_row + j], cr_block[chroma_row + j]);
            int16_t* block = luma[j / HALF];
            for (int dy = 0; dy < 2; ++dy) {
                const int row = 2 * i + dy;
                for (int dx = 0; dx < 2; ++dx) {
                    const int dither_column = (2 * j + dx) % 8;
                    int16_t& value = block[BLOCK_SIDE * row + 2 * (j % HALF) + dx];
                    value = static_cast<int16_t>(colour_index(
                        state.colour_index_table, luma_term(value), chroma,
                        dither_8x8.red[row][dither_column], dither_8x8.green[row][dither_column],
                        dither_8x8.blue[row][dither_column]));
                }
            }
        }
    }
}

}  // namespace

void convert_411_block_pair(const DecoderState& state, int16_t* left_block, const int16_t* cb_block,
                            int first_chroma_row)
{
    convert_pair<8>(state, left_block, cb_block, first_chroma_row);
}

void convert_411_block_pair_half(const DecoderState& state, int16_t* left_block,
                                 const int16_t* cb_block, int first_chroma_row)
{
    convert_pair<4>(state, left_block, cb_block, first_chroma_row);
}

void store_mcu_411(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (static_cast<uint32_t>(x) < state.out_width && y < state.grid_height && x > -16 && y > -16) {
        if (state.gray_output) {
            for (int b = 0; b < 4; ++b) {
                convert_gray_block(mcu + b * BLOCK_VALUES);
            }
        } else {
            convert_411_block_pair(state, mcu, mcu + 4 * BLOCK_VALUES, 0);
            convert_411_block_pair(state, mcu + 2 * BLOCK_VALUES, mcu + 4 * BLOCK_VALUES, 4);
        }
        // The upper blocks lie 8 DIB rows higher: DIB rows count upwards.
        store_block(state, pixel_origin, mcu, x, y + 8);
        store_block(state, pixel_origin, mcu + BLOCK_VALUES, x + 8, y + 8);
        store_block(state, pixel_origin, mcu + 2 * BLOCK_VALUES, x, y);
        store_block(state, pixel_origin, mcu + 3 * BLOCK_VALUES, x + 8, y);
    }
    advance_output_cursor(state, window, 16, 16);
}

void store_mcu_411_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (static_cast<uint32_t>(x) < state.out_width && y < state.out_height && x > -8 && y > -8) {
        if (state.gray_output) {
            for (int b = 0; b < 4; ++b) {
                convert_gray_block_half(mcu + b * BLOCK_VALUES);
            }
        } else {
            convert_411_block_pair_half(state, mcu, mcu + 4 * BLOCK_VALUES, 0);
            convert_411_block_pair_half(state, mcu + 2 * BLOCK_VALUES, mcu + 4 * BLOCK_VALUES, 2);
        }
        store_block_half(state, pixel_origin, mcu, x, y + 4);
        store_block_half(state, pixel_origin, mcu + BLOCK_VALUES, x + 4, y + 4);
        store_block_half(state, pixel_origin, mcu + 2 * BLOCK_VALUES, x, y);
        store_block_half(state, pixel_origin, mcu + 3 * BLOCK_VALUES, x + 4, y);
    }
    advance_output_cursor(state, window, 8, 8);
}
