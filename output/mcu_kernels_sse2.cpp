// The MCU output kernels with SSE2, the x86-64 baseline: 8 pixels per
// vector, one chunk of mcu_lanes_x86.h.
#include <emmintrin.h>

// Needs no target attribute, since the baseline instruction set already covers these intrinsics.
#define LANE_FUNCTION [[gnu::always_inline]] inline

#include "output/mcu_lanes_x86.h"

namespace {

struct Sse2Lanes {
    using Vector = __m128i;
    // One chunk fills a vector, so store_colour_mcu converts two vectors for each 16-byte store: a
    // 4:4:4 MCU of 64 pixels takes 8 vectors and 4 stores.
    static constexpr int width = 8;

    LANE_FUNCTION static Vector set1(int16_t k) { return _mm_set1_epi16(k); }
    LANE_FUNCTION static Vector load(const int16_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // The array of one lets load_pixels make the same call for either vector width.
    LANE_FUNCTION static Vector join(const __m128i (&chunks)[1]) { return chunks[0]; }
    LANE_FUNCTION static Vector add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    LANE_FUNCTION static Vector bit_or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    LANE_FUNCTION static Vector min(Vector a, Vector b) { return _mm_min_epi16(a, b); }
    LANE_FUNCTION static Vector max(Vector a, Vector b) { return _mm_max_epi16(a, b); }
    // Keeps the low 16 bits, which are the whole signed product only while it fits; the range
    // check on the samples ensures that for the chroma terms.
    LANE_FUNCTION static Vector multiply_low(Vector a, int16_t k)
    {
        return _mm_mullo_epi16(a, _mm_set1_epi16(k));
    }
    LANE_FUNCTION static Vector multiply_high_unsigned(Vector a, uint16_t k)
    {
        return _mm_mulhi_epu16(a, _mm_set1_epi16(static_cast<int16_t>(k)));
    }
    // Rounds towards minus infinity, so -65 shifted by 6 gives -2, where a division by 64 would
    // give -1.
    template <int bits>
    LANE_FUNCTION static Vector shift_right(Vector a)
    {
        return _mm_srai_epi16(a, bits);
    }
    template <int bits>
    LANE_FUNCTION static Vector shift_right_logical(Vector a)
    {
        return _mm_srli_epi16(a, bits);
    }
    template <int bits>
    LANE_FUNCTION static Vector shift_left(Vector a)
    {
        return _mm_slli_epi16(a, bits);
    }
    // Whether no lane has any of `bits` set.
    LANE_FUNCTION static bool none_of(Vector a, int16_t bits)
    {
        const __m128i set = _mm_and_si128(a, _mm_set1_epi16(bits));
        // SSE2 has no single test instruction, so each lane is compared with zero. Every zero lane
        // yields two mask bits, and all 8 together 0xFFFF; one offending lane leaves two bits
        // clear.
        return _mm_movemask_epi8(_mm_cmpeq_epi16(set, _mm_setzero_si128())) == 0xFFFF;
    }
    // The index is ignored, as the vector is its own only chunk.
    LANE_FUNCTION static __m128i chunk(Vector a, int) { return a; }
    // The indices 0..255 of two vectors as 16 bytes.
    LANE_FUNCTION static __m128i pack_bytes(const Vector (&indices)[2])
    {
        // The first vector fills the low 8 bytes, so the earlier pixels come first.
        return _mm_packus_epi16(indices[0], indices[1]);
    }
};

// Overwrites the block's samples with their indices and writes row 0 at top, each further row
// stride bytes lower in memory.
void gray_sse2(int16_t* block, uint8_t* top, size_t stride)
{
    store_gray_block(block, top, stride);
}

// Reads and replaces only columns 0 to 3 of rows 0 to 3, and writes four bytes in each of four
// picture rows.
void gray_half_sse2(int16_t* block, uint8_t* top, size_t stride)
{
    store_gray_corner(block, top, stride);
}

// On false nothing has been stored, so the caller must convert the MCU by the scalar code.
template <class Walk>
bool colour_sse2(int16_t* mcu, uint8_t* top, size_t stride)
{
    return store_colour_mcu<Sse2Lanes, Walk>(mcu, top, stride);
}

}  // namespace

// Each Walk must match its field in both layout and size, because it fixes how many blocks are
// read and how many pixels are written.
const OutputKernels sse2_output_kernels = {
    .gray = gray_sse2,
    .gray_half = gray_half_sse2,
    .colour_444 = colour_sse2<Walk444>,
    .colour_444_half = colour_sse2<Walk444Half>,
    .colour_422 = colour_sse2<Walk422>,
    .colour_422_half = colour_sse2<Walk422Half>,
    .colour_420 = colour_sse2<Walk420>,
    .colour_420_half = colour_sse2<Walk420Half>,
};
