// The dither offsets of each MCU layout laid out in the order of the MCU's
// pixels (rows of the whole MCU top to bottom, each left to right), so that
// the vector kernels load the offsets of consecutive pixels at once.
#pragma once

#include <cstdint>

#include "output/dither_tables.h"

// Offsets of an MCU of W x H pixels: pixel (row R, column X) at W R + X.
template <int W, int H>
struct McuDither {
    alignas(32) int16_t red[W * H];
    alignas(32) int16_t green[W * H];
    alignas(32) int16_t blue[W * H];
};

// Pixel (R, X) takes the cell at row R mod `rows`, column X mod TW of the
// table: its whole height except for 4:2:0 at half size, which uses rows 0
// to 3 only.
template <int W, int H, int TW, int TH>
constexpr McuDither<W, H> mcu_dither(const DitherTable<TW, TH>& table, int rows = TH)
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

inline constexpr McuDither<8, 8> mcu_dither_444 = mcu_dither<8, 8>(dither_8x8);
inline constexpr McuDither<4, 4> mcu_dither_444_half = mcu_dither<4, 4>(dither_4x4);
inline constexpr McuDither<16, 8> mcu_dither_422 = mcu_dither<16, 8>(dither_16x8);
inline constexpr McuDither<8, 4> mcu_dither_422_half = mcu_dither<8, 4>(dither_8x4);
inline constexpr McuDither<16, 16> mcu_dither_420 = mcu_dither<16, 16>(dither_8x8);
inline constexpr McuDither<8, 8> mcu_dither_420_half = mcu_dither<8, 8>(dither_8x8, 4);
