// The MCU output kernels with AVX2: 16 pixels per vector, two chunks of
// mcu_lanes_x86.h, the first in the low half.
#include <immintrin.h>

// With this attribute each helper of the header is compiled for AVX2 even if the rest of the build
// is not. The functions that call them need the same target, because an always_inline AVX2
// function cannot be inlined into a caller without AVX2.
#define LANE_FUNCTION [[gnu::always_inline]] __attribute__((target("avx2"))) inline

#include "output/mcu_lanes_x86.h"

namespace {

struct Avx2Lanes {
    using Vector = __m256i;
    // Two chunks of 8 fill a vector, so store_colour_mcu converts one vector for each 16-byte
    // store.
    static constexpr int width = 16;

    LANE_FUNCTION static Vector set1(int16_t k) { return _mm256_set1_epi16(k); }
    // The unaligned form asks no 32-byte alignment of the MCU buffer.
    LANE_FUNCTION static Vector load(const int16_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    LANE_FUNCTION static Vector join(const __m128i (&chunks)[2])
    {
        // The cast leaves the upper half undefined until the insert fills it with the later chunk.
        return _mm256_inserti128_si256(_mm256_castsi128_si256(chunks[0]), chunks[1], 1);
    }
    LANE_FUNCTION static Vector add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    LANE_FUNCTION static Vector bit_or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    LANE_FUNCTION static Vector min(Vector a, Vector b) { return _mm256_min_epi16(a, b); }
    LANE_FUNCTION static Vector max(Vector a, Vector b) { return _mm256_max_epi16(a, b); }
    LANE_FUNCTION static Vector multiply_low(Vector a, int16_t k)
    {
        return _mm256_mullo_epi16(a, _mm256_set1_epi16(k));
    }
    // The cast only carries the bits of k: the multiply reads both factors as unsigned, so a k
    // above 32767 still works.
    LANE_FUNCTION static Vector multiply_high_unsigned(Vector a, uint16_t k)
    {
        return _mm256_mulhi_epu16(a, _mm256_set1_epi16(static_cast<int16_t>(k)));
    }
    // The sign is kept, as the chroma terms may be negative.
    template <int bits>
    LANE_FUNCTION static Vector shift_right(Vector a)
    {
        return _mm256_srai_epi16(a, bits);
    }
    template <int bits>
    LANE_FUNCTION static Vector shift_right_logical(Vector a)
    {
        return _mm256_srli_epi16(a, bits);
    }
    template <int bits>
    LANE_FUNCTION static Vector shift_left(Vector a)
    {
        return _mm256_slli_epi16(a, bits);
    }
    // Whether no lane has any of `bits` set.
    LANE_FUNCTION static bool none_of(Vector a, int16_t bits)
    {
        // For example, sample 256 plus the offset 256 gives 0x200, which meets the mask 0xFE00;
        // 255 gives 0x1FF, which does not.
        return _mm256_testz_si256(a, _mm256_set1_epi16(bits)) != 0;
    }
    // Chunk 0 or 1 of a vector.
    LANE_FUNCTION static __m128i chunk(Vector a, int i)
    {
        return i == 0 ? _mm256_castsi256_si128(a) : _mm256_extracti128_si256(a, 1);
    }
    // The indices 0..255 of one vector as 16 bytes, in lane order.
    LANE_FUNCTION static __m128i pack_bytes(const Vector (&indices)[1])
    {
        // The 256-bit pack works on each half separately and would need a permute afterwards;
        // packing the two halves as 128-bit vectors keeps pixels 0 to 15 in order.
        return _mm_packus_epi16(_mm256_castsi256_si128(indices[0]),
                                _mm256_extracti128_si256(indices[0], 1));
    }
};

// Gray still runs on 8-sample vectors, two rows per store, through the shared 128-bit routine.
__attribute__((target("avx2"))) void gray_avx2(int16_t* block, uint8_t* top, size_t stride)
{
    store_gray_block(block, top, stride);
}

__attribute__((target("avx2"))) void gray_half_avx2(int16_t* block, uint8_t* top, size_t stride)
{
    store_gray_corner(block, top, stride);
}

// False means a sample was out of range. That is settled before the first store, so mcu and the
// picture are still untouched and the scalar code can start afresh.
template <class Walk>
__attribute__((target("avx2"))) bool colour_avx2(int16_t* mcu, uint8_t* top, size_t stride)
{
    return store_colour_mcu<Avx2Lanes, Walk>(mcu, top, stride);
}

}  // namespace

// Call through this table only on a CPU that has AVX2. The gray entries return nothing, as they
// accept any sample.
const OutputKernels avx2_output_kernels = {
    .gray = gray_avx2,
    .gray_half = gray_half_avx2,
    .colour_444 = colour_avx2<Walk444>,
    .colour_444_half = colour_avx2<Walk444Half>,
    .colour_422 = colour_avx2<Walk422>,
    .colour_422_half = colour_avx2<Walk422Half>,
    .colour_420 = colour_avx2<Walk420>,
    .colour_420_half = colour_avx2<Walk420Half>,
};
