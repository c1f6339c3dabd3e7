// 4:2:0 colour output: one chroma sample serves a 2 x 2 square of pixels.
// MCU: blocks 0 to 3 luma (top left, top right, bottom left, bottom right),
// block 4 Cb, block 5 Cr.
#include "output/colour_conversion.h"
#include "output/mcu_layout.h"
#include "output/mcu_store.h"

namespace {

struct Layout420 {
    static constexpr const McuLayout& MCU = mcu_layout(IMAGE_420);
    static constexpr int COLUMNS = MCU.luma_columns;
    static constexpr int ROWS = MCU.luma_rows;
    static constexpr bool COLOUR = MCU.chroma_blocks != 0;

    template <int SIZE>
    static constexpr ColourKernel OutputKernels::*kernel()
    {
        return SIZE == 8 ? &OutputKernels::colour_420 : &OutputKernels::colour_420_half;
    }

    // Converts a luma block pair of SIZE x SIZE samples, from chroma row
    // first_chroma_row on (0 for the upper pair, SIZE / 2 for the lower).
    // Chroma column j covers pair columns 2j and 2j + 1, in the left block
    // while j < SIZE / 2. Dither cells are those of the layout at the
    // pixel's block row and its pair column: the block column at full size,
    // the column across the pair (0 to 7) at half size.
    template <int SIZE>
    static void convert_pair(const OutputState& output, int16_t* left_block,
                             const int16_t* cb_block, int first_chroma_row)
    {
        constexpr int HALF = SIZE / 2;
        constexpr const auto& dither = layout_dither_table<IMAGE_420, SIZE>();
        constexpr int dither_columns = mcu_output_size(MCU, size_mode_of_side(SIZE)).dither.columns;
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
                        const int dither_column = (2 * j + dx) % dither_columns;
                        int16_t& value = block[BLOCK_SIDE * row + 2 * (j % HALF) + dx];
                        value = static_cast<int16_t>(colour_index(
                            output.colour_index_table, luma_term(value), chroma,
                            dither.red[row][dither_column], dither.green[row][dither_column],
                            dither.blue[row][dither_column]));
                    }
                }
            }
        }
    }

    template <int SIZE>
    static void convert(const OutputState& output, int16_t* mcu)
    {
        const int16_t* cb_block = mcu + luma_blocks(MCU) * BLOCK_VALUES;
        convert_pair<SIZE>(output, mcu, cb_block, 0);
        convert_pair<SIZE>(output, mcu + COLUMNS * BLOCK_VALUES, cb_block, SIZE / 2);
    }
};

}  // namespace

void store_mcu_420(OutputState& output)
{
    store_mcu<Layout420, 8>(output);
}

void store_mcu_420_half(OutputState& output)
{
    store_mcu<Layout420, 4>(output);
}
