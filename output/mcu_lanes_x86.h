// The MCU output routines of colour_output_*.cpp and gray_output.cpp on
// 16-bit lanes, one pixel per lane, for MCUs that lie wholly inside the
// picture, on SSE2 vectors: x86-64's, or WebAssembly's SIMD through
// Emscripten's SSE2 headers, which map each intrinsic to its instructions.
// Each lane ends with exactly the index of the scalar conversion:
//
// - the level shift is taken out of the product: ((y + 128) 64 + T + d) >> 6
//   = y + 128 + ((T + d) >> 6), since (y + 128) 64 is a multiple of 64; with
//   every sample in -256..255, T + d (at most 113 * 256 + 1625 = 30553 in
//   size) and the sum (-606..860) fit in 16 bits, so nothing wraps;
// - the channel values are limited to 0..255 as in the scalar code;
// - the table lookups become the arithmetic of cube_index_rule.h, which
//   equals the standard colour index table.
//
// A colour MCU with any sample outside -256..255 is left to the scalar code.
// Gray indices need no such limit. As in the scalar code, the indices also
// replace the luma samples in the MCU buffer.
//
// The pixels of an MCU are taken in chunks of 8 consecutive pixels of the
// MCU's rows (top to bottom, each left to right: McuDither's order), one
// __m128i each; a layout's Walk says where each chunk's luma and chroma
// samples are. The kernel files, mcu_kernels_sse2.cpp and
// mcu_kernels_avx2.cpp (x86-64 only), define LANE_FUNCTION (their
// functions' attributes, with the instruction set they need) and a Lanes type
// of one or two chunks before including this file; everything here has
// internal linkage, so that no code built for one instruction set is shared
// with another file.
#pragma once

#if !defined(__x86_64__) && !(defined(__EMSCRIPTEN__) && defined(__SSE2__))
#error "mcu_lanes_x86.h is for SSE2 kernels only"
#endif
#ifndef LANE_FUNCTION
#error "a vector kernel file defines LANE_FUNCTION before it includes mcu_lanes_x86.h"
#endif

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/colour_conversion.h"
#include "output/cube_index_rule.h"
#include "output/mcu_dither.h"
#include "output/mcu_layout.h"
#include "output/output_kernels.h"
#include "output/pixel_output.h"

namespace {

constexpr int CHUNK_PIXELS = 8;

// Samples v with v + 256 in 0..511 (16-bit wrap-around) are those of
// -256..255: the bits above 0x1FF stay clear in the OR of all of them.
constexpr int16_t LANE_RANGE_OFFSET = 256;
constexpr int16_t LANE_RANGE_BITS = static_cast<int16_t>(0xFE00);

// The largest dither offset in size, of any layout.
template <int W, int H>
constexpr int largest_offset(const McuDither<W, H>& offsets)
{
    int largest = 0;
    for (int i = 0; i < W * H; ++i) {
        for (int offset : {offsets.red[i], offsets.green[i], offsets.blue[i]})
            largest = std::max(largest, offset < 0 ? -offset : offset);
    }
    return largest;
}
constexpr int LARGEST_OFFSET = std::max(
    {largest_offset(layout_dither<IMAGE_444, 8>), largest_offset(layout_dither<IMAGE_444, 4>),
     largest_offset(layout_dither<IMAGE_422, 8>), largest_offset(layout_dither<IMAGE_422, 4>),
     largest_offset(layout_dither<IMAGE_420, 8>), largest_offset(layout_dither<IMAGE_420, 4>)});
// Each channel's chroma terms and offset, for samples of -256..255, fit in
// 16 bits.
static_assert(LANE_RANGE_OFFSET * CR_TO_RED + LARGEST_OFFSET <= INT16_MAX);
static_assert(LANE_RANGE_OFFSET * -(CB_TO_GREEN + CR_TO_GREEN) + LARGEST_OFFSET <= INT16_MAX);
static_assert(LANE_RANGE_OFFSET * CB_TO_BLUE + LARGEST_OFFSET <= INT16_MAX);

LANE_FUNCTION __m128i load_row(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Columns 0 to 3 of the row at p, in the low half.
LANE_FUNCTION __m128i load_row_start(const int16_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Columns 0 to 3 of the rows at p and q, side by side.
LANE_FUNCTION __m128i load_row_starts(const int16_t* p, const int16_t* q)
{
    return _mm_unpacklo_epi64(load_row_start(p), load_row_start(q));
}

// Samples 0..3 (or 4..7) of a chroma row, each twice.
LANE_FUNCTION __m128i doubled_low(__m128i row)
{
    return _mm_unpacklo_epi16(row, row);
}
LANE_FUNCTION __m128i doubled_high(__m128i row)
{
    return _mm_unpackhi_epi16(row, row);
}

// Whether `count` consecutive samples (a multiple of Lanes::width) lie in
// -256..255.
template <class Lanes>
LANE_FUNCTION bool samples_in_lane_range(const int16_t* values, int count)
{
    using V = typename Lanes::Vector;
    const V offset = Lanes::set1(LANE_RANGE_OFFSET);
    V bits = Lanes::set1(0);
    for (int i = 0; i < count; i += Lanes::width)
        bits = Lanes::bit_or(bits, Lanes::add(Lanes::load(values + i), offset));
    return Lanes::none_of(bits, LANE_RANGE_BITS);
}

// A channel value limited to 0..255.
template <class Lanes>
LANE_FUNCTION typename Lanes::Vector limited(typename Lanes::Vector v)
{
    return Lanes::max(Lanes::min(v, Lanes::set1(255)), Lanes::set1(0));
}

// Cube indices of a vector of pixels: samples centred on zero, offsets of
// their dither cells.
template <class Lanes>
LANE_FUNCTION typename Lanes::Vector
cube_indices(typename Lanes::Vector y, typename Lanes::Vector cb, typename Lanes::Vector cr,
             typename Lanes::Vector dr, typename Lanes::Vector dg, typename Lanes::Vector db)
{
    using V = typename Lanes::Vector;
    const V level = Lanes::add(y, Lanes::set1(128));
    const V red_terms = Lanes::add(Lanes::multiply_low(cr, CR_TO_RED), dr);
    const V green_terms = Lanes::add(
        Lanes::add(Lanes::multiply_low(cb, CB_TO_GREEN), Lanes::multiply_low(cr, CR_TO_GREEN)), dg);
    const V blue_terms = Lanes::add(Lanes::multiply_low(cb, CB_TO_BLUE), db);
    const V red = limited<Lanes>(Lanes::add(level, Lanes::template shift_right<6>(red_terms)));
    const V green = limited<Lanes>(Lanes::add(level, Lanes::template shift_right<6>(green_terms)));
    const V blue = limited<Lanes>(Lanes::add(level, Lanes::template shift_right<6>(blue_terms)));

    const V red_levels = Lanes::multiply_high_unsigned(red, RED_LEVEL_FACTOR);
    const V green_levels = Lanes::template shift_right_logical<GREEN_LEVEL_SHIFT>(green);
    const V blue_levels = Lanes::multiply_high_unsigned(blue, BLUE_LEVEL_FACTOR);
    const V red_green =
        Lanes::add(Lanes::template shift_left<3>(red_levels),  // 8 = CUBE_GREEN_LEVELS
                   green_levels);
    return Lanes::add(Lanes::multiply_low(red_green, CUBE_BLUE_LEVELS), blue_levels);
}
static_assert(CUBE_GREEN_LEVELS == 1 << 3);

// Writes 16 index bytes of an MCU W pixels wide, pixels 16 p to 16 p + 15 of
// the MCU's order: one row, two rows or four.
template <int W>
LANE_FUNCTION void store_sixteen(uint8_t* top, size_t stride, int p, __m128i bytes)
{
    if constexpr (W == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top - size_t(p) * stride), bytes);
    } else if constexpr (W == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(top - size_t(2 * p) * stride), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(top - size_t(2 * p + 1) * stride),
                         _mm_unpackhi_epi64(bytes, bytes));
    } else {
        static_assert(W == 4);
        for (int i = 0; i < 4; ++i) {
            const int32_t four = _mm_cvtsi128_si32(bytes);
            std::memcpy(top - size_t(4 * p + i) * stride, &four, sizeof four);
            bytes = _mm_srli_si128(bytes, 4);
        }
    }
}

// The luma samples of chunk k: one run of 8 in a block row at full size, or
// two runs of 4 at the starts of two block rows at half size.
template <class Walk>
LANE_FUNCTION __m128i load_luma(int16_t* mcu, int k)
{
    if constexpr (Walk::SIZE == 8)
        return load_row(Walk::luma_at(mcu, k, 0));
    else
        return load_row_starts(Walk::luma_at(mcu, k, 0), Walk::luma_at(mcu, k, 1));
}

// The indices of chunk k in place of its luma samples, as the scalar
// conversion leaves them.
template <class Walk>
LANE_FUNCTION void store_luma(int16_t* mcu, int k, __m128i indices)
{
    if constexpr (Walk::SIZE == 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Walk::luma_at(mcu, k, 0)), indices);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Walk::luma_at(mcu, k, 0)), indices);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Walk::luma_at(mcu, k, 1)),
                         _mm_unpackhi_epi64(indices, indices));
    }
}

// The samples of Lanes::width pixels.
template <class Lanes>
struct PixelSamples {
    typename Lanes::Vector y;
    typename Lanes::Vector cb;
    typename Lanes::Vector cr;
};

// The samples of the pixels of chunk `first` and those after it that fill a
// vector.
template <class Lanes, class Walk>
LANE_FUNCTION PixelSamples<Lanes> load_pixels(int16_t* mcu, int first)
{
    constexpr int chunks = Lanes::width / CHUNK_PIXELS;
    const int16_t* cb = mcu + Walk::LUMA_BLOCKS * BLOCK_VALUES;
    const int16_t* cr = cb + BLOCK_VALUES;
    __m128i y[chunks], b[chunks], r[chunks];
    for (int i = 0; i < chunks; ++i) {
        y[i] = load_luma<Walk>(mcu, first + i);
        b[i] = Walk::chroma(cb, first + i);
        r[i] = Walk::chroma(cr, first + i);
    }
    return {Lanes::join(y), Lanes::join(b), Lanes::join(r)};
}

// Cube indices of those pixels, also left in place of their luma samples.
template <class Lanes, class Walk>
LANE_FUNCTION typename Lanes::Vector convert_pixels(int16_t* mcu, int first,
                                                    const PixelSamples<Lanes>& pixels)
{
    constexpr int chunks = Lanes::width / CHUNK_PIXELS;
    const int at = CHUNK_PIXELS * first;
    const typename Lanes::Vector indices = cube_indices<Lanes>(
        pixels.y, pixels.cb, pixels.cr, Lanes::load(Walk::dither.red + at),
        Lanes::load(Walk::dither.green + at), Lanes::load(Walk::dither.blue + at));
    for (int i = 0; i < chunks; ++i)
        store_luma<Walk>(mcu, first + i, Lanes::chunk(indices, i));
    return indices;
}

// A full-size MCU is checked in place, its blocks being contiguous, and then
// loaded as it is converted. A half-size MCU is loaded whole first (its
// chunks take only the samples that the conversion reads, at most 12
// vectors) and checked in the vectors.
template <class Lanes, class Walk>
LANE_FUNCTION bool store_colour_mcu(int16_t* mcu, uint8_t* top, size_t stride)
{
    using V = typename Lanes::Vector;
    constexpr int chunks = Lanes::width / CHUNK_PIXELS;
    constexpr int vectors = Walk::W * Walk::H / Lanes::width;
    constexpr int per_sixteen = 16 / Lanes::width;
    constexpr bool full_size = Walk::SIZE == 8;
    PixelSamples<Lanes> loaded[full_size ? 1 : vectors];
    if constexpr (full_size) {
        if (!samples_in_lane_range<Lanes>(mcu, Walk::MCU_BLOCKS * BLOCK_VALUES))
            return false;
    } else {
        const V offset = Lanes::set1(LANE_RANGE_OFFSET);
        V bits = Lanes::set1(0);
#pragma GCC unroll 16
        for (int n = 0; n < vectors; ++n) {
            loaded[n] = load_pixels<Lanes, Walk>(mcu, chunks * n);
            bits = Lanes::bit_or(bits, Lanes::add(loaded[n].y, offset));
            bits = Lanes::bit_or(bits, Lanes::add(loaded[n].cb, offset));
            bits = Lanes::bit_or(bits, Lanes::add(loaded[n].cr, offset));
        }
        if (!Lanes::none_of(bits, LANE_RANGE_BITS))
            return false;
    }
#pragma GCC unroll 16
    for (int p = 0; p < vectors / per_sixteen; ++p) {
        V indices[per_sixteen];
#pragma GCC unroll 2
        for (int v = 0; v < per_sixteen; ++v) {
            const int n = per_sixteen * p + v;
            if constexpr (full_size)
                indices[v] = convert_pixels<Lanes, Walk>(mcu, chunks * n,
                                                         load_pixels<Lanes, Walk>(mcu, chunks * n));
            else
                indices[v] = convert_pixels<Lanes, Walk>(mcu, chunks * n, loaded[n]);
        }
        store_sixteen<Walk::W>(top, stride, p, Lanes::pack_bytes(indices));
    }
    return true;
}

// Gray indices 0..127 of 8 samples: limited to -128..127, shifted to 0..255
// and halved.
LANE_FUNCTION __m128i gray_indices(__m128i samples)
{
    const __m128i limited =
        _mm_max_epi16(_mm_min_epi16(samples, _mm_set1_epi16(127)), _mm_set1_epi16(-128));
    return _mm_srli_epi16(_mm_add_epi16(limited, _mm_set1_epi16(128)), 1);
}

LANE_FUNCTION void store_gray_block(int16_t* block, uint8_t* top, size_t stride)
{
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        __m128i* rows = reinterpret_cast<__m128i*>(block + 2 * BLOCK_SIDE * p);
        const __m128i upper = gray_indices(_mm_loadu_si128(rows));
        const __m128i lower = gray_indices(_mm_loadu_si128(rows + 1));
        _mm_storeu_si128(rows, upper);
        _mm_storeu_si128(rows + 1, lower);
        store_sixteen<8>(top, stride, p, _mm_packus_epi16(upper, lower));
    }
}

LANE_FUNCTION void store_gray_corner(int16_t* block, uint8_t* top, size_t stride)
{
    __m128i indices[2];
    for (int half = 0; half < 2; ++half) {
        int16_t* row = block + 2 * BLOCK_SIDE * half;
        indices[half] = gray_indices(load_row_starts(row, row + BLOCK_SIDE));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), indices[half]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + BLOCK_SIDE),
                         _mm_unpackhi_epi64(indices[half], indices[half]));
    }
    store_sixteen<4>(top, stride, 0, _mm_packus_epi16(indices[0], indices[1]));
}

// The shape of a colour layout's MCU of SIZE x SIZE blocks: W x H pixels,
// LUMA_BLOCKS luma blocks before the chroma planes, MCU_BLOCKS blocks in all
// and the dither offsets of its pixels.
template <ImageType TYPE, int BLOCK_SIZE>
struct WalkShape {
    static constexpr int SIZE = BLOCK_SIZE;
    static constexpr int W = mcu_layout(TYPE).luma_columns * SIZE;
    static constexpr int H = mcu_layout(TYPE).luma_rows * SIZE;
    static constexpr int LUMA_BLOCKS = luma_blocks(mcu_layout(TYPE));
    static constexpr int MCU_BLOCKS = LUMA_BLOCKS + mcu_layout(TYPE).chroma_blocks;
    static constexpr const McuDither<W, H>& dither = layout_dither<TYPE, SIZE>;
};

// Where the samples of chunk k lie, per layout: luma_at(mcu, k, run) is the
// first luma sample of run 0 (or 1) of the chunk. Chroma planes are 8 x 8
// blocks.

// 4:4:4, 8 x 8 pixels: chunk k is block row k.
struct Walk444 : WalkShape<IMAGE_444, 8> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int) { return mcu + BLOCK_SIDE * k; }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        return load_row(plane + BLOCK_SIDE * k);
    }
};

// 4:4:4, 4 x 4 pixels: chunk k is block rows 2k and 2k + 1.
struct Walk444Half : WalkShape<IMAGE_444, 4> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int run)
    {
        return mcu + BLOCK_SIDE * (2 * k + run);
    }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        return load_row_starts(plane + 2 * BLOCK_SIDE * k, plane + 2 * BLOCK_SIDE * k + BLOCK_SIDE);
    }
};

// 4:2:2, 16 x 8 pixels: chunk k is row k / 2 of luma block k mod 2, with
// chroma columns 0..3 or 4..7 of chroma row k / 2 each taken twice.
struct Walk422 : WalkShape<IMAGE_422, 8> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int)
    {
        return mcu + (k % 2) * BLOCK_VALUES + BLOCK_SIDE * (k / 2);
    }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        const __m128i row = load_row(plane + BLOCK_SIDE * (k / 2));
        return k % 2 == 0 ? doubled_low(row) : doubled_high(row);
    }
};

// 4:2:2, 8 x 4 pixels: chunk k is columns 0..3 of row k of both luma blocks,
// with chroma columns 0..3 of chroma row k each taken twice.
struct Walk422Half : WalkShape<IMAGE_422, 4> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int run)
    {
        return mcu + run * BLOCK_VALUES + BLOCK_SIDE * k;
    }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        return doubled_low(load_row_start(plane + BLOCK_SIDE * k));
    }
};

// 4:2:0, 16 x 16 pixels: chunk k is MCU row R = k / 2 of the left (k even)
// or right luma block of the upper (R < 8) or lower pair, with chroma
// columns 0..3 or 4..7 of chroma row R / 2 each taken twice.
struct Walk420 : WalkShape<IMAGE_420, 8> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int)
    {
        const int row = k / 2;
        const int block = (row < 8 ? 0 : 2) + k % 2;
        return mcu + block * BLOCK_VALUES + BLOCK_SIDE * (row % 8);
    }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        const __m128i row = load_row(plane + BLOCK_SIDE * (k / 4));
        return k % 2 == 0 ? doubled_low(row) : doubled_high(row);
    }
};

// 4:2:0, 8 x 8 pixels: chunk k is columns 0..3 of block row k mod 4 of the
// upper (k < 4) or lower pair, with chroma columns 0..3 of chroma row k / 2
// each taken twice.
struct Walk420Half : WalkShape<IMAGE_420, 4> {
    LANE_FUNCTION static int16_t* luma_at(int16_t* mcu, int k, int run)
    {
        return mcu + ((k < 4 ? 0 : 2) + run) * BLOCK_VALUES + BLOCK_SIDE * (k % 4);
    }
    LANE_FUNCTION static __m128i chroma(const int16_t* plane, int k)
    {
        return doubled_low(load_row_start(plane + BLOCK_SIDE * (k / 2)));
    }
};

}  // namespace
