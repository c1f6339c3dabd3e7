// Storage of converted blocks into the DIB's bottom-up rows.
#include "output/mcu_store.h"

void store_block(const OutputState& output, uint8_t* pixels, const int16_t* block, int32_t x,
                 int32_t y)
{
    store_square<8>(output, pixels, block, x, y);
}

void store_block_half(const OutputState& output, uint8_t* pixels, const int16_t* block, int32_t x,
                      int32_t y)
{
    store_square<4>(output, pixels, block, x, y);
}
