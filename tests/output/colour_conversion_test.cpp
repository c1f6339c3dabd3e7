#include <gtest/gtest.h>

#include <memory>

#include "output/colour_conversion.h"
#include "test_picture.h"

namespace {

struct DitherOffsets {
    int16_t red;
    int16_t green;
    int16_t blue;
};

class ColourConversion : public ::testing::Test {
protected:
    ColourConversion()
        : state_(std::make_unique<OutputState>())
    {
        fill_colour_index_table(*state_);
    }

    int index(int y, int cb, int cr, DitherOffsets d) const
    {
        return ycc_to_colour_index(*state_, static_cast<int16_t>(y), static_cast<int16_t>(cb),
                                   static_cast<int16_t>(cr), d.red, d.green, d.blue);
    }

    std::unique_ptr<OutputState> state_;
};

// Calls f(offsets) for every cell of a table.
template <int W, int H, typename F>
void for_each_cell(const DitherTable<W, H>& table, F f)
{
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            f(DitherOffsets{table.red[r][c], table.green[r][c], table.blue[r][c]});
        }
    }
}

TEST_F(ColourConversion, WorkedValues)
{
    struct Case {
        int y, cb, cr;
        DitherOffsets d;
        int expected;  // 40 * red level + 5 * green level + blue level
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}, 142},                // channels 128, 128, 128: levels 3, 4, 2
        {0, 0, 100, {0, 0, 0}, 207},              // red 268 limited to 255; green 56
        {0, 100, 0, {0, 0, 0}, 134},              // green 95; blue 304 limited to 255
        {-1, 0, 0, {63, 63, 63}, 97},             // 8191 >> 6 = 127: no rounding term
        {-1, 0, 0, {64, 64, 64}, 142},            // 8192 >> 6 = 128
        {42, -64, 0, {0, 0, 0}, 146},             // green (10880 + 21 * 64) >> 6 = 191, level 5
        {-100, -50, -60, {-1000, 500, 300}, 10},  // red and blue below 0, green 95
        // Far outside the nominal range: limited, never wrapped.
        {32767, 0, 0, {0, 0, 0}, 239},
        {-32768, 0, 0, {0, 0, 0}, 0},
        {32767, 32767, 32767, {0, 0, 0}, 204},
        {-32768, -32768, -32768, {0, 0, 0}, 35},
        {0, -32768, 32767, {1354, 1016, 1625}, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index(c.y, c.cb, c.cr, c.d), c.expected)
            << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr;
    }
}

TEST_F(ColourConversion, WhiteAndBlackAtEveryCellOfEveryTable)
{
    auto check = [&](DitherOffsets d) {
        EXPECT_EQ(index(127, 0, 0, d), 239);
        EXPECT_EQ(index(-128, 0, 0, d), 0);
    };
    for_each_cell(dither_8x8, check);
    for_each_cell(dither_4x4, check);
    for_each_cell(dither_16x8, check);
    for_each_cell(dither_8x4, check);
}

TEST_F(ColourConversion, MidGraySplitsAcrossTheLevels)
{
    // Luma 0 lies on the red and green level boundaries (128): cells with
    // threshold 32 or more go up; blue sits inside level 2 except at k = 0.
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int k = dither_threshold_8x8[r][c];
            const int i = index(
                0, 0, 0, {dither_8x8.red[r][c], dither_8x8.green[r][c], dither_8x8.blue[r][c]});
            EXPECT_EQ(i / 40, k >= 32 ? 3 : 2) << "red at k " << k;
            EXPECT_EQ(i % 40 / 5, k >= 32 ? 4 : 3) << "green at k " << k;
            EXPECT_EQ(i % 5, k == 0 ? 1 : 2) << "blue at k " << k;
        }
    }
}

}  // namespace
