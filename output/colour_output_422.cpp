// 4:2:2 colour output: one chroma sample serves two pixels side by side.
// MCU: block 0 left luma, block 1 right luma, block 2 Cb, block 3 Cr.
#include "output/colour_conversion.h"
#include "output/pixel_output.h"

namespace {

// Converts both luma blocks of SIZE x SIZE samples (8 at full size, 4 at half
// size); MCU column X lies in block X / SIZE, and its dither cell is (r, X).
template <int SIZE>
void convert_422_blocks(const DecoderState& state, int16_t* mcu,
                        const DitherTable<2 * SIZE, SIZE>& dither)
{
    int16_t* luma[2] = {mcu, mcu + BLOCK_VALUES};
    const int16_t* cb = mcu + 2 * BLOCK_VALUES;
    const int16_t* cr = mcu + 3 * BLOCK_VALUES;
    for (int r = 0; r < SIZE; ++r) {
        for (int j = 0; j < SIZE; ++j) {
            const ChromaTerms chroma = chroma_terms(cb[BLOCK_SIDE * r + j], cr[BLOCK_SIDE * r + j]);
            for (int pair = 0; pair < 2; ++pair) {
                const int column = 2 * j + pair;
                int16_t& value = luma[column / SIZE][BLOCK_SIDE * r + column % SIZE];
                value = static_cast<int16_t>(colour_index(
                    state.colour_index_table, luma_term(value), chroma, dither.red[r][column],
                    dither.green[r][column], dither.blue[r][column]));
            }
        }
    }
}

}  // namespace

void store_mcu_422(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (static_cast<uint32_t>(x) < state.out_width && y < state.grid_height && x > -16 && y > -8) {
        if (state.gray_output) {
            convert_gray_block(mcu);
            convert_gray_block(mcu + BLOCK_VALUES);
        } else {
            convert_422_blocks<8>(state, mcu, dither_16x8);
        }
        store_block(state, pixel_origin, mcu, x, y);
        store_block(state, pixel_origin, mcu + BLOCK_VALUES, x + 8, y);
    }
    advance_output_cursor(state, window, 16, 8);
}

void store_mcu_422_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu)
{
    const int32_t x = state.out_x;
    const int32_t y = state.out_y;
    if (static_cast<uint32_t>(x) < state.out_width && y < state.out_height && x > -8 && y > -4) {
        if (state.gray_output) {
            convert_gray_block_half(mcu);
            convert_gray_block_half(mcu + BLOCK_VALUES);
        } else {
            convert_422_blocks<4>(state, mcu, dither_8x4);
        }
        store_block_half(state, pixel_origin, mcu, x, y);
        store_block_half(state, pixel_origin, mcu + BLOCK_VALUES, x + 4, y);
    }
    advance_output_cursor(state, window, 8, 4);
}
