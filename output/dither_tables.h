// Ordered-dither offsets added to each channel before it is quantised to the
// levels of the colour cube. Offsets are in 1/64 of one unit of an 8-bit
// channel value, the scale of the colour conversion.
#pragma once

#include <cstdint>

#include "image/colour_tables.h"

// Three planes of offsets, red, green and blue, each H rows of W columns.
template <int W, int H>
struct DitherTable {
    int16_t red[H][W];
    int16_t green[H][W];
    int16_t blue[H][W];
};

// Offset of the cell with threshold k among n cells for a channel of `levels`
// levels: (S / 2n) * (2k + 1 - n), truncated towards zero, where the channel's
// step S is 16384 / levels (16384 = 256 * 64). The offsets spread evenly over
// the open interval (-S/2, S/2).
constexpr int16_t dither_offset(int k, int n, int levels)
{
    return static_cast<int16_t>(16384 * (2 * k + 1 - n) / (2 * n * levels));
}

template <int W, int H>
constexpr DitherTable<W, H> make_dither_table(const uint8_t (&threshold)[H][W])
{
    DitherTable<W, H> table{};
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const int k = threshold[r][c];
            table.red[r][c] = dither_offset(k, W * H, CUBE_RED_LEVELS);
            table.green[r][c] = dither_offset(k, W * H, CUBE_GREEN_LEVELS);
            table.blue[r][c] = dither_offset(k, W * H, CUBE_BLUE_LEVELS);
        }
    }
    return table;
}

// The 8 x 8 Bayer matrix.
inline constexpr uint8_t dither_threshold_8x8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Not a strict permutation: the last cell holds 3, so 3 occurs twice and 5
// never. The output's dither pattern is defined by this matrix as it stands.
inline constexpr uint8_t dither_threshold_4x4[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 3},
};

// Not a strict permutation either: 24, 31, 32, 67 and 69 occur twice and 34,
// 37, 39, 91 and 92 never; kept as it stands for the same reason.
inline constexpr uint8_t dither_threshold_16x8[8][16] = {
    {0, 64, 16, 80, 4, 68, 20, 84, 2, 66, 18, 82, 6, 70, 22, 86},
    {96, 32, 112, 48, 100, 36, 116, 52, 98, 24, 114, 50, 102, 38, 118, 54},
    {24, 88, 8, 72, 28, 32, 12, 76, 26, 90, 10, 74, 30, 94, 14, 78},
    {120, 56, 104, 40, 124, 60, 108, 44, 122, 58, 106, 42, 126, 62, 110, 46},
    {3, 67, 19, 83, 7, 71, 23, 87, 1, 65, 17, 81, 5, 69, 21, 85},
    {99, 35, 119, 51, 103, 69, 115, 55, 97, 33, 113, 49, 101, 67, 117, 53},
    {27, 31, 11, 75, 31, 95, 15, 79, 25, 89, 9, 73, 29, 93, 13, 77},
    {123, 59, 107, 43, 127, 63, 111, 47, 121, 57, 105, 41, 125, 61, 109, 45},
};

inline constexpr uint8_t dither_threshold_8x4[4][8] = {
    {0, 16, 4, 20, 1, 17, 5, 21},
    {24, 8, 28, 12, 25, 9, 29, 13},
    {6, 22, 2, 18, 7, 23, 3, 19},
    {30, 14, 26, 10, 31, 15, 27, 11},
};

// The four tables; each layout names those it takes by their cells
// (mcu_layout.h).
inline constexpr DitherTable<8, 8> dither_8x8 = make_dither_table(dither_threshold_8x8);
inline constexpr DitherTable<4, 4> dither_4x4 = make_dither_table(dither_threshold_4x4);
inline constexpr DitherTable<16, 8> dither_16x8 = make_dither_table(dither_threshold_16x8);
inline constexpr DitherTable<8, 4> dither_8x4 = make_dither_table(dither_threshold_8x4);

// The table of W x H cells, as a layout names it by its dither cells.
template <int W, int H>
constexpr const DitherTable<W, H>& dither_table()
{
    static_assert((W == 8 && H == 8) || (W == 4 && H == 4) || (W == 16 && H == 8) ||
                  (W == 8 && H == 4));
    if constexpr (W == 8 && H == 8)
        return dither_8x8;
    else if constexpr (W == 4 && H == 4)
        return dither_4x4;
    else if constexpr (W == 16)
        return dither_16x8;
    else
        return dither_8x4;
}
