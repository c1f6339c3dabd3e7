// Storage of converted blocks into the DIB's bottom-up rows.
#include <algorithm>
#include <cstddef>

#include "output/pixel_output.h"

namespace {

// Writes the SIZE x SIZE corner of a block: block row r to DIB row
// y + SIZE - 1 - r, block column c to picture column x + c. Blocks wholly
// inside the picture take the unclipped path; the others write only the
// bytes that fall inside it, whatever the cursor (positions are reckoned in
// 64 bits so that no x or y can wrap).
template <int SIZE>
void store_square(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                  int32_t y)
{
    const int64_t width = state.out_width;
    const int64_t height = state.out_height;
    const size_t stride = state.row_stride;
    if (x >= 0 && y >= 0 && int64_t{x} + SIZE <= width && int64_t{y} + SIZE <= height) {
        for (int r = 0; r < SIZE; ++r) {
            uint8_t* row =
                pixels + static_cast<size_t>(y + SIZE - 1 - r) * stride + static_cast<size_t>(x);
            const int16_t* values = block + BLOCK_SIDE * r;
            for (int c = 0; c < SIZE; ++c) {
                row[c] = static_cast<uint8_t>(values[c]);
            }
        }
        return;
    }
    const int64_t first_column = std::max<int64_t>(0, -int64_t{x});
    const int64_t end_column = std::min<int64_t>(SIZE, width - x);
    const int64_t first_row = std::max<int64_t>(0, int64_t{y} + SIZE - height);
    const int64_t end_row = std::min<int64_t>(SIZE, int64_t{y} + SIZE);
    for (int64_t r = first_row; r < end_row; ++r) {
        uint8_t* row = pixels + static_cast<size_t>(int64_t{y} + SIZE - 1 - r) * stride;
        const int16_t* values = block + BLOCK_SIDE * r;
        for (int64_t c = first_column; c < end_column; ++c) {
            row[static_cast<size_t>(x + c)] = static_cast<uint8_t>(values[c]);
        }
    }
}

}  // namespace

void store_block(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                 int32_t y)
{
    store_square<8>(state, pixels, block, x, y);
}

void store_block_half(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                      int32_t y)
{
    store_square<4>(state, pixels, block, x, y);
}
