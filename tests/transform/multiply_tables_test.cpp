/*
 * Checks the table multiplication of the inverse DCT and its halving. A constant has two tables,
 * one indexed by the low byte of a 16-bit value and one by its high byte, and the expected
 * products are the sum of one entry from each. The table tests pin down single entries and where
 * the high ones are limited; the product tests then run table_multiply over chosen and over all
 * 16-bit values. Both sweeps take their reference values from pair_facts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "transform/idct.h"
#include "transform/idct_tables.h"

namespace {

// The constants of the pairs to seven places, and the |h| from which the
// high table is limited (0: never).
struct PairFacts {
    // Seven places leave an error of at most 32768 times 0.00000005, about 0.0016, which the 0.01
    // in the tolerances below covers.
    double value;
    // For 2.5629154, h = 49 gives 32149 and h = 50 gives 32805, past 32767, so the limit is 50.
    int limited_from;
};
// Indexed by pair number, so the rows must stay in the order of multiply_pairs.
constexpr PairFacts pair_facts[MULTIPLY_PAIR_COUNT] = {
    {0.7071068, 0},  {0.5411961, 0}, {1.3065630, 98}, {0.2928932, 0},  {1.7071068, 75},
    {0.5097956, 0},  {0.6013449, 0}, {0.8999762, 0},  {2.5629154, 50}, {0.2598915, 0},
    {0.3065630, 0},  {0.4588039, 0}, {1.3065630, 98}, {0.3616157, 0},  {0.5411961, 0},
    {1.5411961, 84}, {0.8099572, 0}, {2.3065630, 56}, {6.5685356, 20},
};

std::vector<int> first(const std::array<int16_t, 256>& table, int count)
{
    return std::vector<int>(table.begin(), table.begin() + count);
}

TEST(MultiplyTables, KnownRows)
{
    const MultiplyPair& c4 = multiply_pairs[PAIR_C4];
    EXPECT_EQ(first(c4.low, 8), (std::vector<int>{0, 1, 1, 2, 3, 4, 4, 5}));
    EXPECT_EQ(c4.low[255], 180);
    EXPECT_EQ(first(c4.high, 5), (std::vector<int>{0, 181, 362, 543, 724}));
    EXPECT_EQ(c4.high[128], -23170);
    EXPECT_EQ(c4.high[255], -181);

    const MultiplyPair& c6 = multiply_pairs[PAIR_C6];
    EXPECT_EQ(first(c6.high, 5), (std::vector<int>{0, 334, 669, 1003, 1338}));
    EXPECT_EQ(c6.high[97], 32445);
    for (int b = 98; b <= 127; ++b)
        EXPECT_EQ(c6.high[b], 32767) << b;
    // Indices from 128 on stand for negative high bytes: 128 is -128 and 158 is -98, whose product
    // of about -32779 is the last below -32768.
    for (int b = 128; b <= 158; ++b)
        EXPECT_EQ(c6.high[b], -32768) << b;
    EXPECT_EQ(c6.high[159], -32445);
    EXPECT_EQ(c6.high[255], -334);

    EXPECT_EQ(first(multiply_pairs[PAIR_C7_C7].low, 5), (std::vector<int>{0, 7, 13, 20, 26}));
}

TEST(MultiplyTables, HighTablesAreLimitedExactlyWhereTheProductLeavesSixteenBits)
{
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair) {
        const int limit = pair_facts[pair].limited_from;
        for (int b = 0; b < 256; ++b) {
            const int h = b < 128 ? b : b - 256;
            const int entry = multiply_pairs[pair].high[b];
            if (limit != 0 && h >= limit) {
                EXPECT_EQ(entry, 32767) << "pair " << pair << " h " << h;
            } else if (limit != 0 && h <= -limit) {
                EXPECT_EQ(entry, -32768) << "pair " << pair << " h " << h;
            } else {
                EXPECT_LE(std::abs(entry - h * 256 * pair_facts[pair].value), 0.5 + 0.01)
                    << "pair " << pair << " h " << h;
            }
        }
    }
}

TEST(MultiplyTables, ProductsEqualToBasicConstantsKeepEqualPairs)
{
    EXPECT_EQ(multiply_pairs[PAIR_C1_C7].low, multiply_pairs[PAIR_C6].low);
    EXPECT_EQ(multiply_pairs[PAIR_C1_C7].high, multiply_pairs[PAIR_C6].high);
    EXPECT_EQ(multiply_pairs[PAIR_C3_C5].low, multiply_pairs[PAIR_C2].low);
    EXPECT_EQ(multiply_pairs[PAIR_C3_C5].high, multiply_pairs[PAIR_C2].high);
}

TEST(TableMultiply, WorkedExamples)
{
    struct Case {
        int pair;
        int16_t v;
        int16_t product;
    };
    // 1000 is 3 * 256 + 232, and 543 + 164 gives 707. 30000 is 117 * 256 + 48, where the limited
    // 32767 plus 63 makes 32830, which wraps to -32706.
    const Case cases[] = {
        {PAIR_C4, 1000, 707}, {PAIR_C4, -1000, -707}, {PAIR_C4, -2, -1},        {PAIR_C4, -1, -1},
        {PAIR_C4, 255, 180},  {PAIR_C4, 256, 181},    {PAIR_C6, 30000, -32706},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table_multiply(c.pair, c.v), c.product) << "pair " << c.pair << " v " << c.v;
    }
}

// Away from the limited high entries and from wrap-around, the two roundings
// keep every product within one of v·c, for every pair and every 16-bit value.
TEST(TableMultiply, StaysWithinOneOfTheExactProduct)
{
    for (int pair = 0; pair < MULTIPLY_PAIR_COUNT; ++pair) {
        const int limit = pair_facts[pair].limited_from;
        for (int v = -32768; v <= 32767; ++v) {
            // Taking the low byte off first makes the division exact and so rounds down: -1 gives
            // h = -1 with low byte 255, not h = 0.
            const int h = (v - (v & 0xFF)) / 256;
            const double exact = v * pair_facts[pair].value;
            if ((limit != 0 && std::abs(h) >= limit) || std::abs(exact) > 32766)
                continue;
            const int16_t product = table_multiply(pair, static_cast<int16_t>(v));
            // Each of the two entries may be off by one half. ASSERT ends the test at the first
            // miss instead of reporting thousands.
            ASSERT_LE(std::abs(product - exact), 1.0 + 0.01) << "pair " << pair << " v " << v;
        }
    }
}

// Halves go towards positive infinity, so -1 gives 0 and -3 gives -1. For 32767 the sum v + 1 no
// longer fits in 16 bits.
TEST(Halve, RoundsHalfUp)
{
    struct Case {
        int16_t v;
        int16_t half;
    };
    const Case cases[] = {{0, 0},   {1, 1},   {2, 1},         {3, 2},          {-1, 0},
                          {-2, -1}, {-3, -1}, {32767, 16384}, {-32768, -16384}};
    for (const Case& c : cases)
        EXPECT_EQ(halve(c.v), c.half) << c.v;
}

}  // namespace
