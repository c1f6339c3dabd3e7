// The one skeleton of the eight MCU output routines: a layout converts its
// luma blocks in place, the skeleton stores them at the cursor and moves the
// cursor on. MCUs wholly inside the picture go through the vector kernels
// where the decode's output path has them. Included by the layouts' files only.
#pragma once

#include <algorithm>
#include <cstddef>

#include "output/output_kernels.h"
#include "output/pixel_output.h"

// Writes the SIZE x SIZE corner of a block: block row r to DIB row
// y + SIZE - 1 - r, block column c to picture column x + c. Blocks wholly
// inside the picture take the unclipped path; the others write only the
// bytes that fall inside it, whatever the cursor (positions are reckoned in
// 64 bits so that no x or y can wrap).
template <int SIZE>
inline void store_square(const OutputState& output, uint8_t* pixels, const int16_t* block,
                         int32_t x, int32_t y)
{
    const int64_t width = output.out_width;
    const int64_t height = output.out_height;
    const size_t stride = output.row_stride;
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

// Limiting the centred sample to -128..127 before the level shift is the same
// as limiting the shifted one to 0..255, and cannot wrap near the int16 ends.
inline int16_t gray_index(int16_t sample)
{
    return static_cast<int16_t>((std::clamp<int>(sample, -128, 127) + 128) >> 1);
}

// Gray indices in place for the SIZE x SIZE corner of a block.
template <int SIZE>
inline void convert_gray_square(int16_t* block)
{
    for (int r = 0; r < SIZE; ++r) {
        for (int c = 0; c < SIZE; ++c) {
            int16_t& value = block[BLOCK_SIDE * r + c];
            value = gray_index(value);
        }
    }
}

// Whether an MCU of width x height output pixels at (x, y) covers any pixel
// of the picture. One that does not is neither converted nor stored.
inline bool mcu_visible(const OutputState& output, int32_t x, int32_t y, int32_t width,
                        int32_t height)
{
    return x < output.out_width && y < output.out_height && x > -width && y > -height;
}

// Whether an MCU of width x height output pixels at (x, y) lies wholly
// inside the picture.
inline bool mcu_inside(const OutputState& output, int32_t x, int32_t y, int32_t width,
                       int32_t height)
{
    return x >= 0 && y >= 0 && int64_t{x} + width <= output.out_width &&
           int64_t{y} + height <= output.out_height;
}

// An MCU of Layout::COLUMNS x Layout::ROWS luma blocks (the first blocks of
// the MCU, left to right, then top to bottom) of SIZE x SIZE samples: 8 at
// full size, 4 at half size. Layout::convert<SIZE>(output, mcu) turns the
// luma blocks into colour indices; with gray_output set they are converted
// to gray instead and the chroma blocks are never read. Layout::COLOUR tells
// a colour layout, whose vector kernel is Layout::kernel<SIZE>(). Out of
// line, so that the MCUs that the kernels take need no registers saved for
// it.
template <class Layout, int SIZE>
[[gnu::noinline]] void store_mcu_reference(OutputState& output, int32_t x, int32_t y)
{
    int16_t* mcu = output.mcu_buffer;
    if (output.gray_output) {
        for (int b = 0; b < Layout::COLUMNS * Layout::ROWS; ++b) {
            convert_gray_square<SIZE>(mcu + b * BLOCK_VALUES);
        }
    } else {
        Layout::template convert<SIZE>(output, mcu);
    }
    // Block row 0 is the top one: the highest DIB rows, as DIB rows count
    // upwards.
    for (int row = 0; row < Layout::ROWS; ++row) {
        for (int column = 0; column < Layout::COLUMNS; ++column) {
            store_square<SIZE>(output, output.pixel_origin,
                               mcu + (Layout::COLUMNS * row + column) * BLOCK_VALUES,
                               x + SIZE * column, y + SIZE * (Layout::ROWS - 1 - row));
        }
    }
}

// The same through the decode's vector kernels, for an MCU wholly inside the
// picture whose samples they take; false, with nothing written, for any
// other.
template <class Layout, int SIZE>
bool store_mcu_by_kernel(const OutputState& output, int32_t x, int32_t y)
{
    constexpr int32_t width = Layout::COLUMNS * SIZE;
    constexpr int32_t height = Layout::ROWS * SIZE;
    const OutputKernels* kernels = output.kernels;
    if (kernels == nullptr || !mcu_inside(output, x, y, width, height))
        return false;
    const size_t stride = output.row_stride;
    uint8_t* top =
        output.pixel_origin + static_cast<size_t>(y + height - 1) * stride + static_cast<size_t>(x);
    int16_t* mcu = output.mcu_buffer;
    if (output.gray_output || !Layout::COLOUR) {
        const GrayKernel gray = SIZE == 8 ? kernels->gray : kernels->gray_half;
        for (int row = 0; row < Layout::ROWS; ++row) {
            for (int column = 0; column < Layout::COLUMNS; ++column) {
                gray(mcu + (Layout::COLUMNS * row + column) * BLOCK_VALUES,
                     top - static_cast<size_t>(SIZE * row) * stride + SIZE * column, stride);
            }
        }
        return true;
    }
    if constexpr (Layout::COLOUR) {
        if (output.standard_colour_index)
            return (kernels->*Layout::template kernel<SIZE>())(mcu, top, stride);
    }
    return false;
}

template <class Layout, int SIZE>
void store_mcu(OutputState& output)
{
    constexpr int32_t width = Layout::COLUMNS * SIZE;
    constexpr int32_t height = Layout::ROWS * SIZE;
    const int32_t x = output.out_x;
    const int32_t y = output.out_y;
    if (mcu_visible(output, x, y, width, height) &&
        !store_mcu_by_kernel<Layout, SIZE>(output, x, y))
        store_mcu_reference<Layout, SIZE>(output, x, y);
    advance_output_cursor(output, width, height);
}
