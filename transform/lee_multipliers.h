// The multipliers of the Lee steps, shared by the reference transforms and
// the vector kernels: for a step of size N, the odd-index multipliers
// a_N(n) = 1/(2·cos((2n+1)π/2N)) and, for values odd in both directions, the
// pair of the product a_N(m)·a_N(n).
#pragma once

#include "transform/idct_tables.h"

template <int N>
struct LeeMultipliers;

template <>
struct LeeMultipliers<8> {
    static constexpr int odd[4] = {PAIR_C1, PAIR_C3, PAIR_C5, PAIR_C7};
    static constexpr int odd_odd[4][4] = {
        {PAIR_C1_C1, PAIR_C1_C3, PAIR_C1_C5, PAIR_C1_C7},
        {PAIR_C1_C3, PAIR_C3_C3, PAIR_C3_C5, PAIR_C3_C7},
        {PAIR_C1_C5, PAIR_C3_C5, PAIR_C5_C5, PAIR_C5_C7},
        {PAIR_C1_C7, PAIR_C3_C7, PAIR_C5_C7, PAIR_C7_C7},
    };
};

template <>
struct LeeMultipliers<4> {
    static constexpr int odd[2] = {PAIR_C2, PAIR_C6};
    // c2·c6 equals c4.
    static constexpr int odd_odd[2][2] = {{PAIR_C2_C2, PAIR_C4}, {PAIR_C4, PAIR_C6_C6}};
};

// The odd-odd product, c4·c4 = 1/2, has no pair: it is a halving.
template <>
struct LeeMultipliers<2> {
    static constexpr int odd[1] = {PAIR_C4};
};
