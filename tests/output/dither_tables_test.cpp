/*
 * Checks chosen cells of the four dither tables against worked offsets for red, green and blue,
 * and then one whole row for the direction of rounding.
 */
#include <gtest/gtest.h>

#include <array>

#include "output/dither_tables.h"

namespace {

static_assert(dither_8x8.red[0][0] == -1344, "the dither tables are compile-time constants");

// Gathers the three channels of a cell so that one comparison covers them and a failure prints all
// three.
template <int W, int H>
std::array<int, 3> cell(const DitherTable<W, H>& table, int row, int column)
{
    return {table.red[row][column], table.green[row][column], table.blue[row][column]};
}

TEST(DitherTables, CellsHoldTheirOffsets)
{
    struct Case {
        const char* cell;
        std::array<int, 3> actual;
        std::array<int, 3> expected;  // red, green, blue
    };
    // The 8x8 cells follow (2k - 63) times 64/3 for red, 16 for green and 25.6 for blue: k = 32
    // gives 21.33, 16 and 25.6, held as 21, 16 and 25.
    const Case cases[] = {
        {"8x8 k=0 at r0 c0", cell(dither_8x8, 0, 0), {-1344, -1008, -1612}},
        {"8x8 k=32 at r0 c1", cell(dither_8x8, 0, 1), {21, 16, 25}},
        {"8x8 k=63 at r7 c0", cell(dither_8x8, 7, 0), {1344, 1008, 1612}},
        {"4x4 k=0 at r0 c0", cell(dither_4x4, 0, 0), {-1280, -960, -1536}},
        {"16x8 k=0 at r0 c0", cell(dither_16x8, 0, 0), {-1354, -1016, -1625}},
        {"8x4 k=0 at r0 c0", cell(dither_8x4, 0, 0), {-1322, -992, -1587}},
        // Repeated thresholds, kept as the matrices list them.
        {"4x4 k=3 at r2 c0", cell(dither_4x4, 2, 0), {-768, -576, -921}},
        {"4x4 k=3 at r3 c3", cell(dither_4x4, 3, 3), {-768, -576, -921}},
        {"16x8 k=24 at r1 c9", cell(dither_16x8, 1, 9), {-842, -632, -1011}},
        {"16x8 k=24 at r2 c0", cell(dither_16x8, 2, 0), {-842, -632, -1011}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.cell;
    }
}

TEST(DitherTables, OffsetsTruncateTowardsZero)
{
    // Red row 0 of dither_8x8, thresholds 0 32 8 40 2 34 10 42: -1002.67 gives
    // -1002 and 362.67 gives 362.
    const std::array<int, 8> expected = {-1344, 21, -1002, 362, -1258, 106, -917, 448};
    // Columns 2, 4 and 6 tell truncation from flooring, which would give -1003, -1259 and -918;
    // column 3 tells it from rounding, which would give 363.
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(dither_8x8.red[0][c], expected[c]) << "column " << c;
    }
}

}  // namespace
