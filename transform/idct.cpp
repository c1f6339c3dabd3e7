// Inverse DCTs by the two-dimensional form of Lee's recursive factorisation:
// an N x N problem splits by row and column parity into four N/2 x N/2
// problems, down to 2 x 2. Every product with a constant goes through a table
// pair and rounds on its own; all sums wrap in 16 bits.
#include "transform/idct.h"

#include <cstring>

#include "transform/idct_tables.h"
#include "transform/lee_multipliers.h"

namespace {

int16_t wrap(int32_t v)
{
    return static_cast<int16_t>(v);
}

// The transforms are fixed sequences of products with constant table pairs:
// inlined and with every loop unrolled, each table address is a constant and
// the copies between the levels vanish, which nearly halves the cost of a
// block.
[[gnu::always_inline]] inline int16_t multiply(int pair, int16_t v)
{
    const auto bits = static_cast<uint16_t>(v);
    const MultiplyPair& p = multiply_pairs[pair];
    return wrap(p.low[bits & 0xFF] + p.high[bits >> 8]);
}

// One Lee step on an N x N array y[v][u], in place.
template <int N>
[[gnu::always_inline]] inline void lee_step(int16_t (&y)[N][N])
{
    constexpr int H = N / 2;
    using Multipliers = LeeMultipliers<N>;

// Pre-addition of each odd column and row to the odd one before it,
// highest first so that every sum uses the values from before the step.
#pragma GCC unroll 8
    for (int v = 0; v < N; ++v) {
#pragma GCC unroll 8
        for (int u = N - 1; u >= 3; u -= 2)
            y[v][u] = wrap(y[v][u] + y[v][u - 2]);
    }
#pragma GCC unroll 8
    for (int v = N - 1; v >= 3; v -= 2) {
#pragma GCC unroll 8
        for (int u = 0; u < N; ++u)
            y[v][u] = wrap(y[v][u] + y[v - 2][u]);
    }

    int16_t ee[H][H], eo[H][H], oe[H][H], oo[H][H];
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
        lee_step<H>(ee);
        lee_step<H>(eo);
        lee_step<H>(oe);
        lee_step<H>(oo);
    }

#pragma GCC unroll 8
    for (int m = 0; m < H; ++m) {
#pragma GCC unroll 8
        for (int n = 0; n < H; ++n) {
            const int32_t e_e = ee[m][n];
            const int32_t e_o = multiply(Multipliers::odd[n], eo[m][n]);
            const int32_t o_e = multiply(Multipliers::odd[m], oe[m][n]);
            int32_t o_o;
            if constexpr (N == 2)
                o_o = halve(oo[m][n]);
            else
                o_o = multiply(Multipliers::odd_odd[m][n], oo[m][n]);
            y[m][n] = wrap(e_e + e_o + o_e + o_o);
            y[m][N - 1 - n] = wrap(e_e - e_o + o_e - o_o);
            y[N - 1 - m][n] = wrap(e_e + e_o - o_e - o_o);
            y[N - 1 - m][N - 1 - n] = wrap(e_e - e_o - o_e + o_o);
        }
    }
}

}  // namespace

int16_t table_multiply(int pair, int16_t v)
{
    return multiply(pair, v);
}

// Computed in 32 bits, so that 32767 halves to 16384.
int16_t halve(int16_t v)
{
    return wrap((v + 1) >> 1);
}

void idct_8x8(int16_t* block)
{
    // The C(u)·C(v) weights: 1/2 for the DC value, 1/√2 for the rest of row 0
    // and column 0, each product rounded on its own.
    block[0] = halve(block[0]);
    for (int i = 1; i < 8; ++i) {
        block[i] = multiply(PAIR_C4, block[i]);
        block[8 * i] = multiply(PAIR_C4, block[8 * i]);
    }

    int16_t y[8][8];
    std::memcpy(y, block, sizeof y);
    lee_step<8>(y);
    // The factor 1/4, rounding towards minus infinity.
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u)
            block[8 * v + u] = wrap(y[v][u] >> 2);
    }
}

void idct_4x4_reduced(int16_t* block)
{
    int16_t y[4][4];
    for (int v = 0; v < 4; ++v)
        std::memcpy(y[v], block + 8 * v, sizeof y[v]);
    lee_step<4>(y);
    for (int v = 0; v < 4; ++v)
        std::memcpy(block + 8 * v, y[v], sizeof y[v]);
}
