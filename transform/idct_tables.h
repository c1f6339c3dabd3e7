// The constant multiplication tables of the inverse DCTs, built at compile
// time. A product v·c of a 16-bit value with a constant takes two lookups:
// with v = 256·h + l (l the unsigned low byte, h the signed high byte),
// v·c = low[l] + high[h & 0xFF], each entry rounded to the nearest integer.
#pragma once

#include <array>
#include <cstdint>

// A pair for one constant c, 1 KB: low[l] = l·c, and high[b] = h·256·c for
// h = b (b < 128) or b - 256 (b >= 128), limited to -32768..32767.
struct MultiplyPair {
    std::array<int16_t, 256> low;
    std::array<int16_t, 256> high;
};

// Pair indices, in the order of the table.
enum MultiplyPairIndex {
    PAIR_C4,
    PAIR_C2,
    PAIR_C6,
    PAIR_C2_C2,
    PAIR_C6_C6,
    PAIR_C1,
    PAIR_C3,
    PAIR_C5,
    PAIR_C7,
    PAIR_C1_C1,
    PAIR_C1_C3,
    PAIR_C1_C5,
    PAIR_C1_C7,
    PAIR_C3_C3,
    PAIR_C3_C5,
    PAIR_C3_C7,
    PAIR_C5_C5,
    PAIR_C5_C7,
    PAIR_C7_C7,
    MULTIPLY_PAIR_COUNT
};

// The multipliers of the Lee factorisation, c_k = 1/(2·cos(kπ/16)), to more
// digits than a double holds. No table entry lies within 1e-4 of a rounding
// tie, so the tables do not depend on the last digits.
inline constexpr double lee_c1 = 0.50979557910415916894;
inline constexpr double lee_c2 = 0.54119610014619698440;
inline constexpr double lee_c3 = 0.60134488693504528054;
inline constexpr double lee_c4 = 0.70710678118654752440;
inline constexpr double lee_c5 = 0.89997622313641570464;
inline constexpr double lee_c6 = 1.30656296487637652786;
inline constexpr double lee_c7 = 2.56291544774150617880;

// x rounded to the nearest integer (no ties occur), limited to 16 bits.
constexpr int16_t round_limited(double x)
{
    if (x >= 32767.0)
        return 32767;
    if (x <= -32768.0)
        return -32768;
    const int32_t rounded = x < 0 ? -static_cast<int32_t>(-x + 0.5) : static_cast<int32_t>(x + 0.5);
    return static_cast<int16_t>(rounded);
}

constexpr MultiplyPair make_multiply_pair(double c)
{
    MultiplyPair pair{};
    for (int i = 0; i < 256; ++i) {
        const int h = i < 128 ? i : i - 256;
        pair.low[i] = round_limited(i * c);
        pair.high[i] = round_limited(h * 256.0 * c);
    }
    return pair;
}

// The constant of each pair, beside its index. c1·c7 equals c6 and
// c3·c5 equals c2, yet each product keeps a pair of its own so that the table
// index follows the product.
struct PairConstant {
    MultiplyPairIndex pair;
    double c;
};

inline constexpr std::array<PairConstant, MULTIPLY_PAIR_COUNT> multiply_constants = {{
    {PAIR_C4, lee_c4},
    {PAIR_C2, lee_c2},
    {PAIR_C6, lee_c6},
    {PAIR_C2_C2, lee_c2* lee_c2},
    {PAIR_C6_C6, lee_c6* lee_c6},
    {PAIR_C1, lee_c1},
    {PAIR_C3, lee_c3},
    {PAIR_C5, lee_c5},
    {PAIR_C7, lee_c7},
    {PAIR_C1_C1, lee_c1* lee_c1},
    {PAIR_C1_C3, lee_c1* lee_c3},
    {PAIR_C1_C5, lee_c1* lee_c5},
    {PAIR_C1_C7, lee_c1* lee_c7},
    {PAIR_C3_C3, lee_c3* lee_c3},
    {PAIR_C3_C5, lee_c3* lee_c5},
    {PAIR_C3_C7, lee_c3* lee_c7},
    {PAIR_C5_C5, lee_c5* lee_c5},
    {PAIR_C5_C7, lee_c5* lee_c7},
    {PAIR_C7_C7, lee_c7* lee_c7},
}};

constexpr bool pair_constants_in_index_order()
{
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair) {
        if (multiply_constants[pair].pair != pair)
            return false;
    }
    return true;
}
static_assert(pair_constants_in_index_order(),
              "multiply_constants is indexed by MultiplyPairIndex");

constexpr std::array<MultiplyPair, MULTIPLY_PAIR_COUNT> make_multiply_pairs()
{
    std::array<MultiplyPair, MULTIPLY_PAIR_COUNT> pairs{};
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair)
        pairs[pair] = make_multiply_pair(multiply_constants[pair].c);
    return pairs;
}

// 19 pairs, 19 KB.
inline constexpr std::array<MultiplyPair, MULTIPLY_PAIR_COUNT> multiply_pairs =
    make_multiply_pairs();
