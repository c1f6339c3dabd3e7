// The dither offsets of each MCU layout laid out in the order of the MCU's
// pixels (rows of the whole MCU top to bottom, each left to right), so that
// the vector kernels load the offsets of consecutive pixels at once.
#pragma once

#include <cstdint>

#include "output/mcu_layout.h"

// Offsets of an MCU of W x H pixels: pixel (row R, column X) at W R + X.
template <int W, int H>
struct McuDither {
    alignas(32) int16_t red[W * H];
    alignas(32) int16_t green[W * H];
    alignas(32) int16_t blue[W * H];
};

// Pixel (R, X) takes the cell at row R mod `rows`, column X mod TW of the
// table.
template <int W, int H, int TW, int TH>
constexpr McuDither<W, H> mcu_dither(const DitherTable<TW, TH>& table, int rows)
{
    McuDither<W, H> offsets{};
    for (int r = 0; r < H; ++r) {
        for (int x = 0; x < W; ++x) {
            offsets.red[W * r + x] = table.red[r % rows][x % TW];
            offsets.green[W * r + x] = table.green[r % rows][x % TW];
            offsets.blue[W * r + x] = table.blue[r % rows][x % TW];
        }
    }
    return offsets;
}

// The offsets of a colour layout's MCU of SIZE x SIZE blocks, by its dither
// cells.
template <ImageType TYPE, int SIZE>
constexpr auto make_layout_dither()
{
    constexpr const McuLayout& layout = mcu_layout(TYPE);
    constexpr int rows_used = mcu_output_size(layout, size_mode_of_side(SIZE)).dither.rows_used;
    return mcu_dither<layout.luma_columns * SIZE, layout.luma_rows * SIZE>(
        layout_dither_table<TYPE, SIZE>(), rows_used);
}

template <ImageType TYPE, int SIZE>
inline constexpr auto layout_dither = make_layout_dither<TYPE, SIZE>();
