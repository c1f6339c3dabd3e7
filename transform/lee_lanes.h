// The inverse DCTs of idct.cpp on many blocks at once, one block per 16-bit
// lane: the same Lee steps, the same sums in the same wrapping arithmetic,
// and every table product in its exact closed form (lane_products.h), so that
// each lane ends with exactly the samples of the scalar transform.
//
// Each vector kernel file defines LANE_FUNCTION (its functions' attributes,
// with the instruction set they need) and a Lanes type before including this
// file; everything here has internal linkage, so that no code built for one
// instruction set is shared with another file.
#pragma once

#ifndef LANE_FUNCTION
#error "a vector kernel file defines LANE_FUNCTION before it includes lee_lanes.h"
#endif

#include <cstddef>
#include <cstdint>

#include "transform/lane_products.h"
#include "transform/lee_multipliers.h"

namespace {

// v·c for the pair's constant c, in every lane.
template <class Lanes>
LANE_FUNCTION typename Lanes::Vector lane_multiply(int pair, typename Lanes::Vector v)
{
    using V = typename Lanes::Vector;
    const LaneProduct& p = lane_products[pair];
    const V l = Lanes::low_byte(v);
    const V h = Lanes::high_byte(v);

    V low = Lanes::multiply_round_high(l, p.low_fraction);
    if (p.low_whole == 1)
        low = Lanes::add(low, l);
    else if (p.low_whole > 1)
        low = Lanes::add(low, Lanes::multiply_low(l, p.low_whole));

    if (p.limit == 0) {
        const V high = Lanes::add(Lanes::multiply_low(h, p.high_whole),
                                  Lanes::multiply_round_high(h, p.high_fraction));
        return Lanes::add(low, high);
    }
    const V clamped = Lanes::clamp(h, p.limit);
    const V one = Lanes::multiply_low(clamped, p.high_whole_one);
    const V other = Lanes::add(
        Lanes::multiply_low(clamped, static_cast<int16_t>(p.high_whole - p.high_whole_one)),
        Lanes::multiply_round_high(clamped, p.high_fraction));
    return Lanes::add(low, Lanes::add_saturated(one, other));
}

// (v + 1) >> 1 without the overflow of v + 1: v - (v >> 1).
template <class Lanes>
LANE_FUNCTION typename Lanes::Vector lane_halve(typename Lanes::Vector v)
{
    return Lanes::sub(v, Lanes::template shift_right<1>(v));
}

// Transposes 8 x 8 values held in 8 vectors, in each 128-bit half of wider
// ones: value i of r[j] and value j of r[i] trade places.
template <class Lanes>
LANE_FUNCTION void lane_transpose(typename Lanes::Vector (&r)[8])
{
    typename Lanes::Vector pairs[8], quads[8];
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        pairs[2 * i] = Lanes::template interleave_low<16>(r[2 * i], r[2 * i + 1]);
        pairs[2 * i + 1] = Lanes::template interleave_high<16>(r[2 * i], r[2 * i + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 2; ++i) {
#pragma GCC unroll 8
        for (int j = 0; j < 2; ++j) {
            quads[4 * i + 2 * j] =
                Lanes::template interleave_low<32>(pairs[4 * i + j], pairs[4 * i + j + 2]);
            quads[4 * i + 2 * j + 1] =
                Lanes::template interleave_high<32>(pairs[4 * i + j], pairs[4 * i + j + 2]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = Lanes::template interleave_low<64>(quads[i], quads[i + 4]);
        r[2 * i + 1] = Lanes::template interleave_high<64>(quads[i], quads[i + 4]);
    }
}

// out[u]: the value at row v, column u of every lane's block. Vector i of a
// load holds lane i's row in each 128-bit half (lanes i, i + 8, ...), which
// the transpose turns into one vector per column.
template <class Lanes>
LANE_FUNCTION void lane_load_row(int16_t* const (&lanes)[Lanes::width], int v,
                                 typename Lanes::Vector (&out)[8])
{
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        out[i] = Lanes::load_blocks_row(lanes, i, 8 * v);
    lane_transpose<Lanes>(out);
}

template <class Lanes>
LANE_FUNCTION void lane_store_row(int16_t* const (&lanes)[Lanes::width], int v,
                                  const typename Lanes::Vector (&in)[8])
{
    typename Lanes::Vector r[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        r[i] = in[i];
    lane_transpose<Lanes>(r);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        Lanes::store_blocks_row(lanes, i, 8 * v, r[i]);
}

// Columns 0 to 3 of rows v and v + 1 of every lane's block: top[u] and
// bottom[u].
template <class Lanes>
LANE_FUNCTION void lane_load_quarter_rows(int16_t* const (&lanes)[Lanes::width], int v,
                                          typename Lanes::Vector (&top)[4],
                                          typename Lanes::Vector (&bottom)[4])
{
    typename Lanes::Vector r[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        r[i] = Lanes::load_blocks_row_starts(lanes, i, 8 * v);
    lane_transpose<Lanes>(r);
#pragma GCC unroll 8
    for (int u = 0; u < 4; ++u) {
        top[u] = r[u];
        bottom[u] = r[u + 4];
    }
}

template <class Lanes>
LANE_FUNCTION void lane_store_quarter_rows(int16_t* const (&lanes)[Lanes::width], int v,
                                           const typename Lanes::Vector (&top)[4],
                                           const typename Lanes::Vector (&bottom)[4])
{
    typename Lanes::Vector r[8];
#pragma GCC unroll 8
    for (int u = 0; u < 4; ++u) {
        r[u] = top[u];
        r[u + 4] = bottom[u];
    }
    lane_transpose<Lanes>(r);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        Lanes::store_blocks_row_starts(lanes, i, 8 * v, r[i]);
}

// One Lee step on an N x N array of lane vectors, in place.
template <class Lanes, int N>
LANE_FUNCTION void lane_lee_step(typename Lanes::Vector (&y)[N][N])
{
    using V = typename Lanes::Vector;
    using Multipliers = LeeMultipliers<N>;
    constexpr int H = N / 2;

#pragma GCC unroll 8
    for (int v = 0; v < N; ++v) {
#pragma GCC unroll 8
        for (int u = N - 1; u >= 3; u -= 2)
            y[v][u] = Lanes::add(y[v][u], y[v][u - 2]);
    }
#pragma GCC unroll 8
    for (int v = N - 1; v >= 3; v -= 2) {
#pragma GCC unroll 8
        for (int u = 0; u < N; ++u)
            y[v][u] = Lanes::add(y[v][u], y[v - 2][u]);
    }

    V ee[H][H], eo[H][H], oe[H][H], oo[H][H];
#pragma GCC unroll 8
    for (int m = 0; m < H; ++m) {
#pragma GCC unroll 8
        for (int n = 0; n < H; ++n) {
            ee[m][n] = y[2 * m][2 * n];
            eo[m][n] = y[2 * m][2 * n + 1];
            oe[m][n] = y[2 * m + 1][2 * n];
            oo[m][n] = y[2 * m + 1][2 * n + 1];
        }
    }
    if constexpr (H > 1) {
        lane_lee_step<Lanes, H>(ee);
        lane_lee_step<Lanes, H>(eo);
        lane_lee_step<Lanes, H>(oe);
        lane_lee_step<Lanes, H>(oo);
    }

#pragma GCC unroll 8
    for (int m = 0; m < H; ++m) {
#pragma GCC unroll 8
        for (int n = 0; n < H; ++n) {
            const V e_e = ee[m][n];
            const V e_o = lane_multiply<Lanes>(Multipliers::odd[n], eo[m][n]);
            const V o_e = lane_multiply<Lanes>(Multipliers::odd[m], oe[m][n]);
            V o_o;
            if constexpr (N == 2)
                o_o = lane_halve<Lanes>(oo[m][n]);
            else
                o_o = lane_multiply<Lanes>(Multipliers::odd_odd[m][n], oo[m][n]);
            const V sum_e = Lanes::add(e_e, o_e), difference_e = Lanes::sub(e_e, o_e);
            const V sum_o = Lanes::add(e_o, o_o), difference_o = Lanes::sub(e_o, o_o);
            y[m][n] = Lanes::add(sum_e, sum_o);
            y[m][N - 1 - n] = Lanes::sub(sum_e, sum_o);
            y[N - 1 - m][n] = Lanes::add(difference_e, difference_o);
            y[N - 1 - m][N - 1 - n] = Lanes::sub(difference_e, difference_o);
        }
    }
}

// idct_8x8 on the lanes of y[v][u], the coefficient at row v, column u.
template <class Lanes>
LANE_FUNCTION void lane_idct_8x8(typename Lanes::Vector (&y)[8][8])
{
    y[0][0] = lane_halve<Lanes>(y[0][0]);
#pragma GCC unroll 8
    for (int i = 1; i < 8; ++i) {
        y[0][i] = lane_multiply<Lanes>(PAIR_C4, y[0][i]);
        y[i][0] = lane_multiply<Lanes>(PAIR_C4, y[i][0]);
    }
    lane_lee_step<Lanes, 8>(y);
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) {
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u)
            y[v][u] = Lanes::template shift_right<2>(y[v][u]);
    }
}

// idct_4x4_reduced on the lanes of y[v][u].
template <class Lanes>
LANE_FUNCTION void lane_idct_4x4_reduced(typename Lanes::Vector (&y)[4][4])
{
    lane_lee_step<Lanes, 4>(y);
}

// The block of each lane: the `count` blocks, then the zero block `idle` for
// the lanes left over, which its transform leaves zero.
template <class Lanes>
LANE_FUNCTION void lane_blocks(int16_t* const* blocks, size_t count, int16_t* idle,
                               int16_t* (&lanes)[Lanes::width])
{
    for (size_t lane = 0; lane < Lanes::width; ++lane)
        lanes[lane] = lane < count ? blocks[lane] : idle;
}

// idct_8x8 on each of `count` (1 to Lanes::width) blocks.
template <class Lanes>
LANE_FUNCTION void lanes_idct_8x8_blocks(int16_t* const* blocks, size_t count)
{
    alignas(32) int16_t idle[64] = {};
    int16_t* lanes[Lanes::width];
    lane_blocks<Lanes>(blocks, count, idle, lanes);
    typename Lanes::Vector y[8][8];
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
        lane_load_row<Lanes>(lanes, v, y[v]);
    lane_idct_8x8<Lanes>(y);
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
        lane_store_row<Lanes>(lanes, v, y[v]);
}

// idct_4x4_reduced on each of `count` (1 to Lanes::width) blocks.
template <class Lanes>
LANE_FUNCTION void lanes_idct_4x4_reduced_blocks(int16_t* const* blocks, size_t count)
{
    alignas(32) int16_t idle[64] = {};
    int16_t* lanes[Lanes::width];
    lane_blocks<Lanes>(blocks, count, idle, lanes);
    typename Lanes::Vector y[4][4];
    lane_load_quarter_rows<Lanes>(lanes, 0, y[0], y[1]);
    lane_load_quarter_rows<Lanes>(lanes, 2, y[2], y[3]);
    lane_idct_4x4_reduced<Lanes>(y);
    lane_store_quarter_rows<Lanes>(lanes, 0, y[0], y[1]);
    lane_store_quarter_rows<Lanes>(lanes, 2, y[2], y[3]);
}

// table_multiply(wanted, v) on `count` values (a multiple of Lanes::width),
// through the same code as the transforms: the pair a constant.
template <class Lanes, int pair = 0>
LANE_FUNCTION void lanes_multiply_values(int wanted, int16_t* values, size_t count)
{
    if (wanted != pair) {
        if constexpr (pair + 1 < MULTIPLY_PAIR_COUNT)
            lanes_multiply_values<Lanes, pair + 1>(wanted, values, count);
        return;
    }
    for (size_t i = 0; i < count; i += Lanes::width)
        Lanes::store(values + i, lane_multiply<Lanes>(pair, Lanes::load(values + i)));
}

}  // namespace
