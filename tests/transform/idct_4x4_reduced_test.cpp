#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "dct_reference.h"
#include "transform/idct.h"

namespace {

using Samples = std::array<int16_t, 16>;

bool in_quarter(int index)
{
    return index % 8 < 4 && index / 8 < 4;
}

// The 48 values outside the top-left 4 x 4, filled with leftovers that the
// transform must neither read nor change: 77 at position 5 and others.
Block with_leftovers()
{
    Block block{};
    for (int i = 0; i < 64; ++i) {
        if (!in_quarter(i))
            block[i] = static_cast<int16_t>(i == 5 ? 77 : 1000 + 37 * i);
    }
    return block;
}

Samples quarter_of(const Block& block)
{
    Samples samples;
    for (int i = 0; i < 16; ++i)
        samples[i] = block[8 * (i / 4) + i % 4];
    return samples;
}

TEST(Idct4x4Reduced, WorkedBlocks)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int16_t>> inputs;
        Samples samples;
    };
    const Case cases[] = {
        {"zeros", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dc only",
         {{0, 100}},
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
        {"first horizontal frequency",
         {{1, 20}},
         {18, 8, -8, -18, 18, 8, -8, -18, 18, 8, -8, -18, 18, 8, -8, -18}},
        {"dc with two ac terms",
         {{0, 100}, {1, 20}, {9, -8}},
         {111, 105, 95, 89, 115, 108, 92, 85, 121, 108, 92, 79, 125, 111, 89, 75}},
    };
    for (const Case& c : cases) {
        const Block before = [&] {
            Block block = with_leftovers();
            for (const auto& [index, value] : c.inputs)
                block[index] = value;
            return block;
        }();
        Block block = before;
        idct_4x4_reduced(block.data());
        EXPECT_EQ(quarter_of(block), c.samples) << c.name;
        for (int i = 0; i < 64; ++i) {
            if (!in_quarter(i)) {
                EXPECT_EQ(block[i], before[i]) << c.name << ", value " << i;
            }
        }
    }
}

// The 20 products and 4 halvings each round to an integer at the sample
// scale; with no final shift the error has no bias.
TEST(Idct4x4Reduced, MatchesFloatingPointReference)
{
    ErrorStatistics errors;
    for (Block block : dequantised_blocks(2000, 11)) {
        for (int16_t& value : block)
            value = static_cast<int16_t>(value >> 3);
        const std::array<double, 16> exact = reference_idct_4x4(block);
        idct_4x4_reduced(block.data());
        const Samples samples = quarter_of(block);
        for (int i = 0; i < 16; ++i)
            errors.add(samples[i] - exact[i]);
    }
    EXPECT_LE(errors.largest, 10.0);
    EXPECT_LE(errors.root_mean_square(), 1.25);
    EXPECT_LE(std::abs(errors.mean()), 0.1);
}

// Hostile streams can hold any 16-bit values; the sums must wrap, not
// overflow (the sanitizer build checks), and the values outside the quarter
// must stay as they were.
TEST(Idct4x4Reduced, AnyInputRunsAndKeepsTheOtherValues)
{
    std::vector<Block> blocks(4);
    blocks[0].fill(32767);
    blocks[1].fill(-32768);
    for (int i = 0; i < 64; ++i)
        blocks[2][i] = (i + i / 8) % 2 ? 32767 : -32768;
    std::mt19937 random(5);
    for (int16_t& value : blocks[3])
        value = static_cast<int16_t>(random());
    for (const Block& before : blocks) {
        Block block = before;
        idct_4x4_reduced(block.data());
        for (int i = 0; i < 64; ++i) {
            if (!in_quarter(i)) {
                EXPECT_EQ(block[i], before[i]) << "value " << i;
            }
        }
    }
}

}  // namespace
