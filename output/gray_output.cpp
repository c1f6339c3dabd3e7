// Gray conversion and the two gray MCU output routines. MCU: one block.
#include "output/mcu_layout.h"
#include "output/mcu_store.h"

namespace {

// Gives store_mcu the gray case as compile-time facts taken from the layout table: one luma block
// across and down, and COLOUR false because the layout has no chroma blocks.
struct GrayLayout {
    static constexpr const McuLayout& MCU = mcu_layout(IMAGE_GRAY);
    static constexpr int COLUMNS = MCU.luma_columns;
    static constexpr int ROWS = MCU.luma_rows;
    static constexpr bool COLOUR = MCU.chroma_blocks != 0;

    // The OutputState goes unused, since the gray layout has no dither cells.
    template <int SIZE>
    static void convert(const OutputState&, int16_t* mcu)
    {
        convert_gray_square<SIZE>(mcu);
    }
};

}  // namespace

void convert_gray_block(int16_t* block)
{
    convert_gray_square<8>(block);
}

void convert_gray_block_half(int16_t* block)
{
    convert_gray_square<4>(block);
}

void store_mcu_gray(OutputState& output)
{
    store_mcu<GrayLayout, 8>(output);
}

void store_mcu_gray_half(OutputState& output)
{
    store_mcu<GrayLayout, 4>(output);
}
