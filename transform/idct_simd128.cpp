// The batch transforms on 8 blocks at once with WebAssembly's 128-bit SIMD,
// one block per 16-bit lane, as the SSE2 kernels lay them out; its rounding
// multiply does in one instruction what SSE2 takes three for.
#include <wasm_simd128.h>

#define LANE_FUNCTION [[gnu::always_inline]] inline

#include "transform/idct_kernels.h"
#include "transform/lee_lanes.h"

namespace {

struct Simd128Lanes {
    using Vector = v128_t;
    static constexpr size_t width = 8;

    LANE_FUNCTION static Vector add(Vector a, Vector b) { return wasm_i16x8_add(a, b); }
    LANE_FUNCTION static Vector sub(Vector a, Vector b) { return wasm_i16x8_sub(a, b); }
    LANE_FUNCTION static Vector add_saturated(Vector a, Vector b)
    {
        return wasm_i16x8_add_sat(a, b);
    }
    LANE_FUNCTION static Vector multiply_low(Vector a, int16_t k)
    {
        return wasm_i16x8_mul(a, wasm_i16x8_splat(k));
    }
    // (a·k + 2^14) >> 15, saturated only for a = k = -32768, which no
    // multiplier is.
    LANE_FUNCTION static Vector multiply_round_high(Vector a, int16_t k)
    {
        return wasm_i16x8_q15mulr_sat(a, wasm_i16x8_splat(k));
    }
    LANE_FUNCTION static Vector clamp(Vector a, int16_t limit)
    {
        return wasm_i16x8_max(wasm_i16x8_min(a, wasm_i16x8_splat(limit)),
                              wasm_i16x8_splat(static_cast<int16_t>(-limit)));
    }
    LANE_FUNCTION static Vector low_byte(Vector a)
    {
        return wasm_v128_and(a, wasm_i16x8_splat(0xFF));
    }
    LANE_FUNCTION static Vector high_byte(Vector a) { return wasm_i16x8_shr(a, 8); }
    template <int bits>
    LANE_FUNCTION static Vector shift_right(Vector a)
    {
        return wasm_i16x8_shr(a, bits);
    }

    LANE_FUNCTION static Vector load(const int16_t* p) { return wasm_v128_load(p); }
    LANE_FUNCTION static void store(int16_t* p, Vector a) { wasm_v128_store(p, a); }

    // The values of the low (high) halves of a and b, interleaved in units of
    // `bits`.
    template <int bits>
    LANE_FUNCTION static Vector interleave_low(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
        else if constexpr (bits == 32)
            return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
        else
            return wasm_i64x2_shuffle(a, b, 0, 2);
    }
    template <int bits>
    LANE_FUNCTION static Vector interleave_high(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
        else if constexpr (bits == 32)
            return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
        else
            return wasm_i64x2_shuffle(a, b, 1, 3);
    }

    // The 8 values from lanes[i] + offset.
    LANE_FUNCTION static Vector load_blocks_row(int16_t* const (&lanes)[width], int i, int offset)
    {
        return load(lanes[i] + offset);
    }
    LANE_FUNCTION static void store_blocks_row(int16_t* const (&lanes)[width], int i, int offset,
                                               Vector a)
    {
        store(lanes[i] + offset, a);
    }

    // Columns 0 to 3 of the row at lanes[i] + offset and of the row after it.
    LANE_FUNCTION static Vector load_blocks_row_starts(int16_t* const (&lanes)[width], int i,
                                                       int offset)
    {
        const int16_t* p = lanes[i] + offset;
        return wasm_i64x2_shuffle(wasm_v128_load64_zero(p), wasm_v128_load64_zero(p + 8), 0, 2);
    }
    LANE_FUNCTION static void store_blocks_row_starts(int16_t* const (&lanes)[width], int i,
                                                      int offset, Vector a)
    {
        int16_t* p = lanes[i] + offset;
        wasm_v128_store64_lane(p, a, 0);
        wasm_v128_store64_lane(p + 8, a, 1);
    }
};

void idct_8x8_simd128(int16_t* const* blocks, size_t count)
{
    lanes_idct_8x8_blocks<Simd128Lanes>(blocks, count);
}

void idct_4x4_reduced_simd128(int16_t* const* blocks, size_t count)
{
    lanes_idct_4x4_reduced_blocks<Simd128Lanes>(blocks, count);
}

void multiply_simd128(int pair, int16_t* values, size_t count)
{
    lanes_multiply_values<Simd128Lanes>(pair, values, count);
}

}  // namespace

// The fewest blocks worth a call are those of the SSE2 kernels, whose
// instructions these match one for one or better.
const TransformKernels simd128_kernels = {
    Simd128Lanes::width, idct_8x8_simd128, idct_4x4_reduced_simd128, 3, 3, multiply_simd128};
