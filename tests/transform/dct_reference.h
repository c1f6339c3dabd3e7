// Slow floating-point inverse DCTs to check the table-driven ones against,
// and realistic coefficient blocks to feed them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using Block = std::array<int16_t, 64>;

// The T.81 inverse DCT of a block of coefficients in natural order, without
// level shift: sample(x, y) = 1/4 Σ C(u)·C(v)·F(u, v)·cos((2x+1)uπ/16)·cos((2y+1)vπ/16).
std::array<double, 64> reference_idct_8x8(const Block& coefficients);

// The size-4 inverse DCT of the top-left 4 x 4 values, without weights:
// sample(x, y) = Σ Y(u, v)·cos((2x+1)uπ/8)·cos((2y+1)vπ/8), u, v < 4.
std::array<double, 16> reference_idct_4x4(const Block& coefficients);

// Dequantised coefficient blocks of 8-bit pictures: the forward DCT of random
// sample blocks (noise, gradients and edges), quantised by a random step and
// multiplied back, as a decoder sees them.
std::vector<Block> dequantised_blocks(int count, uint32_t seed);

// Largest, mean and root mean square of a run of errors.
struct ErrorStatistics {
    double largest = 0;
    double sum = 0;
    double sum_of_squares = 0;
    long count = 0;

    void add(double error);
    double mean() const;
    double root_mean_square() const;
};
