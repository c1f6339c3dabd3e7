#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "dct_reference.h"
#include "transform/idct.h"

namespace {

using Row = std::array<int16_t, 8>;

Row row_of(const Block& block, int y)
{
    Row row;
    for (int x = 0; x < 8; ++x)
        row[x] = block[8 * y + x];
    return row;
}

Block transformed(Block block)
{
    idct_8x8(block.data());
    return block;
}

struct WorkedBlock {
    const char* name;
    std::vector<std::pair<int, int16_t>> coefficients;
    std::vector<std::pair<int, Row>> rows;  // expected sample rows by row index
};

std::vector<std::pair<int, Row>> every_row(const Row& row)
{
    std::vector<std::pair<int, Row>> rows;
    for (int y = 0; y < 8; ++y)
        rows.emplace_back(y, row);
    return rows;
}

std::vector<std::pair<int, Row>> constant_rows(const Row& column)
{
    std::vector<std::pair<int, Row>> rows;
    for (int y = 0; y < 8; ++y) {
        Row row;
        row.fill(column[y]);
        rows.emplace_back(y, row);
    }
    return rows;
}

TEST(Idct8x8, WorkedBlocks)
{
    const Row ramp = {17, 14, 10, 3, -4, -10, -15, -18};
    const WorkedBlock cases[] = {
        {"zeros", {}, every_row({0, 0, 0, 0, 0, 0, 0, 0})},
        {"dc only", {{0, 800}}, every_row({100, 100, 100, 100, 100, 100, 100, 100})},
        {"first horizontal frequency", {{1, 100}}, every_row(ramp)},
        {"first vertical frequency", {{8, 100}}, constant_rows(ramp)},
        {"dc with two ac terms",
         {{0, 1024}, {1, -200}, {9, 50}},
         {{0, {105, 109, 115, 124, 132, 141, 147, 150}},
          {7, {81, 88, 101, 119, 137, 154, 167, 174}}}},
        {"extreme positive dc",
         {{0, 32767}},
         every_row({4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096})},
        {"extreme negative dc",
         {{0, -32768}},
         every_row({-4096, -4096, -4096, -4096, -4096, -4096, -4096, -4096})},
    };
    for (const WorkedBlock& c : cases) {
        Block block{};
        for (const auto& [index, value] : c.coefficients)
            block[index] = value;
        const Block samples = transformed(block);
        for (const auto& [y, row] : c.rows)
            EXPECT_EQ(row_of(samples, y), row) << c.name << ", row " << y;
    }
}

// Every basis function on its own, then blocks as 8-bit pictures give them.
std::vector<Block> reference_inputs()
{
    std::vector<Block> blocks;
    for (int i = 0; i < 64; ++i) {
        for (int16_t value : {300, -300}) {
            Block block{};
            block[i] = value;
            blocks.push_back(block);
        }
    }
    const std::vector<Block> pictures = dequantised_blocks(2000, 7);
    blocks.insert(blocks.end(), pictures.begin(), pictures.end());
    return blocks;
}

// Each of the 142 products rounds to an integer at four times the sample
// scale, and the large multipliers late in the odd paths (up to c7·c7, 6.57)
// magnify earlier roundings, so single samples stray by a few levels while
// the error stays small on average. The final shift rounds down, which biases
// the samples by about -3/8.
TEST(Idct8x8, MatchesFloatingPointReference)
{
    ErrorStatistics errors;
    for (const Block& coefficients : reference_inputs()) {
        const std::array<double, 64> exact = reference_idct_8x8(coefficients);
        const Block samples = transformed(coefficients);
        for (int i = 0; i < 64; ++i)
            errors.add(samples[i] - exact[i]);
    }
    EXPECT_LE(errors.largest, 10.0);
    EXPECT_LE(errors.root_mean_square(), 1.0);
    EXPECT_GE(errors.mean(), -0.5);
    EXPECT_LE(errors.mean(), -0.25);
}

// Hostile streams can hold any 16-bit coefficients; the sums must wrap, not
// overflow (the sanitizer build checks), and the transform must stay within
// its 64 values.
TEST(Idct8x8, AnyInputRunsAndStaysWithinTheBlock)
{
    std::vector<Block> blocks(4);
    blocks[0].fill(32767);
    blocks[1].fill(-32768);
    for (int i = 0; i < 64; ++i)
        blocks[2][i] = (i + i / 8) % 2 ? 32767 : -32768;
    std::mt19937 random(3);
    for (int16_t& value : blocks[3])
        value = static_cast<int16_t>(random());
    for (const Block& block : blocks) {
        int16_t guarded[66];
        guarded[0] = guarded[65] = 0x5A5A;
        std::copy(block.begin(), block.end(), guarded + 1);
        idct_8x8(guarded + 1);
        EXPECT_EQ(guarded[0], 0x5A5A);
        EXPECT_EQ(guarded[65], 0x5A5A);
    }
}

}  // namespace
