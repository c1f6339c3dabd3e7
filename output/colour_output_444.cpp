// 4:4:4 colour output: every luma sample has chroma samples of its own.
// MCU: block 0 luma, block 1 Cb, block 2 Cr.
#include "output/colour_conversion.h"
#include "output/mcu_layout.h"
#include "output/mcu_store.h"

namespace {

// Serves as the compile-time layout argument of store_mcu, whose second argument, 8 or 4, is the
// side of the square of samples converted in each block.
struct Layout444 {
    static constexpr const McuLayout& MCU = mcu_layout(IMAGE_444);
    static constexpr int COLUMNS = MCU.luma_columns;
    static constexpr int ROWS = MCU.luma_rows;
    static constexpr bool COLOUR = MCU.chroma_blocks != 0;

    template <int SIZE>
    static constexpr ColourKernel OutputKernels::*kernel()
    {
        return SIZE == 8 ? &OutputKernels::colour_444 : &OutputKernels::colour_444_half;
    }

    // One dither cell per pixel of the MCU.
    template <int SIZE>
    static void convert(const OutputState& output, int16_t* mcu)
    {
        constexpr const DitherTable<SIZE, SIZE>& dither = layout_dither_table<IMAGE_444, SIZE>();
        // Colour indices overwrite the luma samples in place, so converting the same MCU twice
        // would read indices as luma; the chroma blocks are only read.
        int16_t* luma = mcu;
        const int16_t* cb = mcu + luma_blocks(MCU) * BLOCK_VALUES;
        const int16_t* cr = cb + BLOCK_VALUES;
        for (int r = 0; r < SIZE; ++r) {
            for (int c = 0; c < SIZE; ++c) {
                // The stride stays BLOCK_SIDE at half size too, where the samples fill the block's
                // top left 4 x 4 corner: r = 3, c = 2 gives 26.
                const int i = BLOCK_SIDE * r + c;
                luma[i] = static_cast<int16_t>(colour_index(
                    output.colour_index_table, luma_term(luma[i]), chroma_terms(cb[i], cr[i]),
                    dither.red[r][c], dither.green[r][c], dither.blue[r][c]));
            }
        }
    }
};

}  // namespace

void store_mcu_444(OutputState& output)
{
    store_mcu<Layout444, 8>(output);
}

void store_mcu_444_half(OutputState& output)
{
    store_mcu<Layout444, 4>(output);
}
