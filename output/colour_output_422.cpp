// 4:2:2 colour output: one chroma sample serves two pixels side by side.
// MCU: block 0 left luma, block 1 right luma, block 2 Cb, block 3 Cr.
#include "output/colour_conversion.h"
#include "output/mcu_layout.h"
#include "output/mcu_store.h"

namespace {

struct Layout422 {
    static constexpr const McuLayout& MCU = mcu_layout(IMAGE_422);
    static constexpr int COLUMNS = MCU.luma_columns;
    static constexpr int ROWS = MCU.luma_rows;
    static constexpr bool COLOUR = MCU.chroma_blocks != 0;

    template <int SIZE>
    static constexpr ColourKernel OutputKernels::*kernel()
    {
        return SIZE == 8 ? &OutputKernels::colour_422 : &OutputKernels::colour_422_half;
    }

    // MCU column X lies in block X / SIZE, and its dither cell is (r, X):
    // one cell per pixel of the MCU.
    template <int SIZE>
    static void convert(const OutputState& output, int16_t* mcu)
    {
        constexpr const DitherTable<2 * SIZE, SIZE>& dither =
            layout_dither_table<IMAGE_422, SIZE>();
        int16_t* luma[2] = {mcu, mcu + BLOCK_VALUES};
        const int16_t* cb = mcu + luma_blocks(MCU) * BLOCK_VALUES;
        const int16_t* cr = cb + BLOCK_VALUES;
        for (int r = 0; r < SIZE; ++r) {
            for (int j = 0; j < SIZE; ++j) {
                const ChromaTerms chroma =
                    chroma_terms(cb[BLOCK_SIDE * r + j], cr[BLOCK_SIDE * r + j]);
                for (int pair = 0; pair < 2; ++pair) {
                    const int column = 2 * j + pair;
                    int16_t& value = luma[column / SIZE][BLOCK_SIDE * r + column % SIZE];
                    value = static_cast<int16_t>(colour_index(
                        output.colour_index_table, luma_term(value), chroma, dither.red[r][column],
                        dither.green[r][column], dither.blue[r][column]));
                }
            }
        }
    }
};

}  // namespace

void store_mcu_422(OutputState& output)
{
    store_mcu<Layout422, 8>(output);
}

void store_mcu_422_half(OutputState& output)
{
    store_mcu<Layout422, 4>(output);
}
