/*
 * Evaluates cosine transforms directly from their defining sums in double precision, makes test
 * blocks and accumulates errors. The transforms share basis for their cosines, and the 8 x 8 ones
 * also share weight. dequantised_blocks sends random samples through forward_dct and a quantising
 * round trip; the inverse transforms then give the values to compare with, and ErrorStatistics
 * collects the differences.
 */
#include "dct_reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

double basis(int position, int frequency, int size)
{
    return std::cos((2 * position + 1) * frequency * std::numbers::pi / (2 * size));
}

double weight(int frequency)
{
    return frequency == 0 ? 1.0 / std::numbers::sqrt2 : 1.0;
}

// The T.81 forward DCT of level-shifted samples.
std::array<double, 64> forward_dct(const std::array<int, 64>& samples)
{
    std::array<double, 64> coefficients{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x)
                    sum += samples[8 * y + x] * basis(x, u, 8) * basis(y, v, 8);
            }
            // For 64 samples of 100, index 0 becomes 0.5 * 6400 / 4 = 800, which
            // reference_idct_8x8 turns back into 100.
            coefficients[8 * v + u] = weight(u) * weight(v) * sum / 4;
        }
    }
    return coefficients;
}

}  // namespace

std::array<double, 64> reference_idct_8x8(const Block& coefficients)
{
    std::array<double, 64> samples{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    sum += weight(u) * weight(v) * coefficients[8 * v + u] * basis(x, u, 8) *
                           basis(y, v, 8);
                }
            }
            samples[8 * y + x] = sum / 4;
        }
    }
    return samples;
}

std::array<double, 16> reference_idct_4x4(const Block& coefficients)
{
    std::array<double, 16> samples{};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            double sum = 0;
            for (int v = 0; v < 4; ++v) {
                // Input rows lie 8 values apart though only four of each are read; the output rows
                // are packed 4 apart.
                for (int u = 0; u < 4; ++u)
                    sum += coefficients[8 * v + u] * basis(x, u, 4) * basis(y, v, 4);
            }
            samples[4 * y + x] = sum;
        }
    }
    return samples;
}

std::vector<Block> dequantised_blocks(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(0, 255);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> step(1, 24);
    std::uniform_int_distribution<int> slope(-40, 40);
    std::vector<Block> blocks;
    for (int b = 0; b < count; ++b) {
        std::array<int, 64> samples{};
        const int shape = kind(random);
        const int base = sample(random), dx = slope(random), dy = slope(random),
                  edge = sample(random);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Drawn for every shape, but kept only for noise, shape 0. A gradient draws again
                // for a ripple of 0 to 7; with dx 40, its last column lies 70 above its first
                // before clamping.
                int value = sample(random);
                if (shape == 1)
                    value = base + dx * x / 4 + dy * y / 4 + sample(random) / 32;
                if (shape == 2)
                    value = x + y < 8 ? base : edge;
                samples[8 * y + x] = std::clamp(value, 0, 255) - 128;
            }
        }
        const std::array<double, 64> exact = forward_dct(samples);
        Block block{};
        for (int i = 0; i < 64; ++i) {
            const int q = step(random);
            // A coefficient of 37.4 with step 10 rounds to 4 steps and is stored as 40. Magnitudes
            // cannot pass 2048 before rounding, so the result fits 16 bits.
            block[i] = static_cast<int16_t>(std::lround(exact[i] / q) * q);
        }
        blocks.push_back(block);
    }
    return blocks;
}

void ErrorStatistics::add(double error)
{
    // The largest error ignores sign while the sum keeps it: errors of 3 and -3 give largest 3 but
    // mean 0.
    largest = std::max(largest, std::abs(error));
    sum += error;
    sum_of_squares += error * error;
    ++count;
}

double ErrorStatistics::mean() const
{
    // Needs at least one added error; with none, 0 / 0 gives NaN.
    return sum / count;
}

double ErrorStatistics::root_mean_square() const
{
    return std::sqrt(sum_of_squares / count);
}
