// The batch transforms on 8 blocks at once with SSE2, the x86-64 baseline,
// one block per 16-bit lane of a 128-bit register.
#include <emmintrin.h>

#define LANE_FUNCTION [[gnu::always_inline]] inline

#include "transform/idct_kernels.h"
#include "transform/lee_lanes.h"

namespace {

struct Sse2Lanes {
    using Vector = __m128i;
    static constexpr size_t width = 8;

    LANE_FUNCTION static Vector add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    LANE_FUNCTION static Vector sub(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    LANE_FUNCTION static Vector add_saturated(Vector a, Vector b) { return _mm_adds_epi16(a, b); }
    LANE_FUNCTION static Vector multiply_low(Vector a, int16_t k)
    {
        return _mm_mullo_epi16(a, _mm_set1_epi16(k));
    }
    // (a·k + 2^14) >> 15, which SSE2 lacks as one instruction, for |a| < 8192:
    // the high half of 4a·k is (a·k) >> 14, and (x + 1) >> 1 rounds it.
    LANE_FUNCTION static Vector multiply_round_high(Vector a, int16_t k)
    {
        const Vector quarter_units = _mm_mulhi_epi16(_mm_slli_epi16(a, 2), _mm_set1_epi16(k));
        return _mm_srai_epi16(_mm_add_epi16(quarter_units, _mm_set1_epi16(1)), 1);
    }
    LANE_FUNCTION static Vector clamp(Vector a, int16_t limit)
    {
        return _mm_max_epi16(_mm_min_epi16(a, _mm_set1_epi16(limit)),
                             _mm_set1_epi16(static_cast<int16_t>(-limit)));
    }
    LANE_FUNCTION static Vector low_byte(Vector a)
    {
        return _mm_and_si128(a, _mm_set1_epi16(0xFF));
    }
    LANE_FUNCTION static Vector high_byte(Vector a) { return _mm_srai_epi16(a, 8); }
    template <int bits>
    LANE_FUNCTION static Vector shift_right(Vector a)
    {
        return _mm_srai_epi16(a, bits);
    }

    LANE_FUNCTION static Vector load(const int16_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    LANE_FUNCTION static void store(int16_t* p, Vector a)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a);
    }

    // The values of the low (high) halves of a and b, interleaved in units of
    // `bits`, within each 128-bit half.
    template <int bits>
    LANE_FUNCTION static Vector interleave_low(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return _mm_unpacklo_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm_unpacklo_epi32(a, b);
        else
            return _mm_unpacklo_epi64(a, b);
    }
    template <int bits>
    LANE_FUNCTION static Vector interleave_high(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return _mm_unpackhi_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm_unpackhi_epi32(a, b);
        else
            return _mm_unpackhi_epi64(a, b);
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
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
    }
    LANE_FUNCTION static void store_blocks_row_starts(int16_t* const (&lanes)[width], int i,
                                                      int offset, Vector a)
    {
        int16_t* p = lanes[i] + offset;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi64(a, a));
    }
};

void idct_8x8_sse2(int16_t* const* blocks, size_t count)
{
    lanes_idct_8x8_blocks<Sse2Lanes>(blocks, count);
}

void idct_4x4_reduced_sse2(int16_t* const* blocks, size_t count)
{
    lanes_idct_4x4_reduced_blocks<Sse2Lanes>(blocks, count);
}

void multiply_sse2(int pair, int16_t* values, size_t count)
{
    lanes_multiply_values<Sse2Lanes>(pair, values, count);
}

}  // namespace

// A call takes about 5,450 instructions for the full transform (the
// reference, 2,170 a block) and 850 for the reduced one (the reference, 330).
const TransformKernels sse2_kernels = {
    .lanes = Sse2Lanes::width,
    .idct_8x8 = idct_8x8_sse2,
    .idct_4x4_reduced = idct_4x4_reduced_sse2,
    .fewest_8x8 = 3,
    .fewest_4x4_reduced = 3,
    .multiply = multiply_sse2,
};
