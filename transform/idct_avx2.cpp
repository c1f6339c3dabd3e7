// The batch transforms on 16 blocks at once with AVX2, one block per 16-bit
// lane of a 256-bit register. Lanes 0 to 7 sit in the register's low half,
// lanes 8 to 15 in its high half, so that every transpose stays within halves.
#include <immintrin.h>

#define LANE_FUNCTION [[gnu::always_inline]] __attribute__((target("avx2"))) inline

#include "transform/idct_kernels.h"
#include "transform/lee_lanes.h"

namespace {

struct Avx2Lanes {
    using Vector = __m256i;
    static constexpr size_t width = 16;

    LANE_FUNCTION static Vector add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    LANE_FUNCTION static Vector sub(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    LANE_FUNCTION static Vector add_saturated(Vector a, Vector b)
    {
        return _mm256_adds_epi16(a, b);
    }
    LANE_FUNCTION static Vector multiply_low(Vector a, int16_t k)
    {
        return _mm256_mullo_epi16(a, _mm256_set1_epi16(k));
    }
    LANE_FUNCTION static Vector multiply_round_high(Vector a, int16_t k)
    {
        return _mm256_mulhrs_epi16(a, _mm256_set1_epi16(k));
    }
    LANE_FUNCTION static Vector clamp(Vector a, int16_t limit)
    {
        return _mm256_max_epi16(_mm256_min_epi16(a, _mm256_set1_epi16(limit)),
                                _mm256_set1_epi16(static_cast<int16_t>(-limit)));
    }
    LANE_FUNCTION static Vector low_byte(Vector a)
    {
        return _mm256_and_si256(a, _mm256_set1_epi16(0xFF));
    }
    LANE_FUNCTION static Vector high_byte(Vector a) { return _mm256_srai_epi16(a, 8); }
    template <int bits>
    LANE_FUNCTION static Vector shift_right(Vector a)
    {
        return _mm256_srai_epi16(a, bits);
    }

    LANE_FUNCTION static Vector load(const int16_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    LANE_FUNCTION static void store(int16_t* p, Vector a)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a);
    }

    // The values of the low (high) halves of a and b, interleaved in units of
    // `bits`, within each 128-bit half.
    template <int bits>
    LANE_FUNCTION static Vector interleave_low(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return _mm256_unpacklo_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm256_unpacklo_epi32(a, b);
        else
            return _mm256_unpacklo_epi64(a, b);
    }
    template <int bits>
    LANE_FUNCTION static Vector interleave_high(Vector a, Vector b)
    {
        if constexpr (bits == 16)
            return _mm256_unpackhi_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm256_unpackhi_epi32(a, b);
        else
            return _mm256_unpackhi_epi64(a, b);
    }

    // The 8 values from lanes[i] + offset in the low half, those from
    // lanes[i + 8] + offset in the high half.
    LANE_FUNCTION static Vector load_blocks_row(int16_t* const (&lanes)[width], int i, int offset)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[i] + offset));
        const __m128i high =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[i + 8] + offset));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    LANE_FUNCTION static void store_blocks_row(int16_t* const (&lanes)[width], int i, int offset,
                                               Vector a)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[i] + offset), _mm256_castsi256_si128(a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[i + 8] + offset),
                         _mm256_extracti128_si256(a, 1));
    }

    // Columns 0 to 3 of the row at lanes[i] + offset and of the row after
    // it, and the same of lanes[i + 8] in the high half.
    LANE_FUNCTION static Vector load_blocks_row_starts(int16_t* const (&lanes)[width], int i,
                                                       int offset)
    {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(load_two_row_starts(lanes[i] + offset)),
            load_two_row_starts(lanes[i + 8] + offset), 1);
    }
    LANE_FUNCTION static void store_blocks_row_starts(int16_t* const (&lanes)[width], int i,
                                                      int offset, Vector a)
    {
        store_two_row_starts(lanes[i] + offset, _mm256_castsi256_si128(a));
        store_two_row_starts(lanes[i + 8] + offset, _mm256_extracti128_si256(a, 1));
    }

    // Columns 0 to 3 of the row at p and of the row after it.
    LANE_FUNCTION static __m128i load_two_row_starts(const int16_t* p)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
    }
    LANE_FUNCTION static void store_two_row_starts(int16_t* p, __m128i a)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi64(a, a));
    }
};

__attribute__((target("avx2"))) void idct_8x8_avx2(int16_t* const* blocks, size_t count)
{
    lanes_idct_8x8_blocks<Avx2Lanes>(blocks, count);
}

__attribute__((target("avx2"))) void idct_4x4_reduced_avx2(int16_t* const* blocks, size_t count)
{
    lanes_idct_4x4_reduced_blocks<Avx2Lanes>(blocks, count);
}

__attribute__((target("avx2"))) void multiply_avx2(int pair, int16_t* values, size_t count)
{
    lanes_multiply_values<Avx2Lanes>(pair, values, count);
}

}  // namespace

// A call takes about 3,600 instructions for the full transform (the
// reference, 2,170 a block) and 800 for the reduced one (the reference, 330).
const TransformKernels avx2_kernels = {
    .lanes = Avx2Lanes::width,
    .idct_8x8 = idct_8x8_avx2,
    .idct_4x4_reduced = idct_4x4_reduced_avx2,
    .fewest_8x8 = 2,
    .fewest_4x4_reduced = 3,
    .multiply = multiply_avx2,
};
