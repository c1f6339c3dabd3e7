/*
 * Stores one block at a chosen position of a small bottom-up picture, then checks how many pixels
 * were written, that nothing outside the picture changed and which block values landed on a few
 * probed pixels. One loop runs the full and the half-size routine through a table of positions
 * inside, across and far beyond the edges. A second test checks how a 16-bit value becomes a byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "output/pixel_output.h"
#include "test_picture.h"

namespace {

using StoreBlock = void (*)(const OutputState&, uint8_t*, const int16_t*, int32_t, int32_t);

struct Probe {
    int x;
    int dib_row;
    int value;  // block value 8 * r + c that lands there
};

struct StoreCase {
    const char* name;
    StoreBlock store;
    int32_t x;
    int32_t y;
    int written;
    std::vector<Probe> probes;
};

// Both pictures are 10 x 12 (stride 12); each block value is its index 8r + c.
TEST(BlockStore, WritesInsideThePictureOnly)
{
    // y is the DIB row of the block's last row, so block row r lands on DIB row y + 7 - r, or y +
    // 3 - r at half size. With y = 6, rows 0 and 1 fall on 13 and 12, outside the 12 rows; row 2
    // lands on 11 with value 16, and the 6 rows left give 48 pixels.
    const StoreCase cases[] = {
        {"interior", store_block, 1, 2, 64, {{1, 9, 0}, {8, 9, 7}, {1, 2, 56}, {8, 2, 63}}},
        {"right edge", store_block, 5, 0, 40, {{5, 7, 0}, {9, 7, 4}, {9, 0, 60}}},
        {"past the right edge", store_block, 10, 0, 0, {}},
        {"below the bottom", store_block, 0, -3, 40, {{0, 4, 0}, {0, 0, 32}, {7, 0, 39}}},
        {"above the top", store_block, 0, 6, 48, {{0, 11, 16}, {7, 6, 63}}},
        {"bottom right corner", store_block, 6, -5, 12, {{6, 2, 0}, {9, 0, 19}}},
        {"left of the picture", store_block, -3, 0, 40, {{0, 7, 3}, {4, 0, 63}}},
        {"wholly below", store_block, 0, -8, 0, {}},
        {"wholly above", store_block, 0, 12, 0, {}},
        {"most negative", store_block, INT_MIN, INT_MIN, 0, {}},
        {"most positive", store_block, INT_MAX, INT_MAX, 0, {}},
        {"far left, in rows", store_block, INT_MIN, 0, 0, {}},
        {"in columns, far up", store_block, 0, INT_MAX, 0, {}},
        {"half interior", store_block_half, 1, 1, 16, {{1, 4, 0}, {4, 4, 3}, {4, 1, 27}}},
        {"half right edge", store_block_half, 8, 0, 8, {{8, 3, 0}, {9, 3, 1}, {9, 0, 25}}},
        {"half below the bottom", store_block_half, 0, -2, 8, {{0, 1, 0}, {3, 0, 11}}},
        {"half above the top", store_block_half, 0, 10, 8, {{0, 11, 16}, {3, 10, 27}}},
        {"half past the right edge", store_block_half, 10, 0, 0, {}},
        {"half extreme", store_block_half, INT_MAX, INT_MIN, 0, {}},
    };
    int16_t block[BLOCK_VALUES];
    for (int i = 0; i < BLOCK_VALUES; ++i) {
        block[i] = static_cast<int16_t>(i);
    }
    for (const StoreCase& c : cases) {
        // A new picture for each case, so that the count covers one store only.
        TestPicture picture({10, 12, 16, 16, 0});
        c.store(picture.state(), picture.origin(), block, c.x, c.y);
        EXPECT_EQ(picture.written_count(), c.written) << c.name;
        EXPECT_TRUE(picture.outside_untouched()) << c.name;
        for (const Probe& p : c.probes) {
            EXPECT_EQ(picture.pixel(p.x, p.dib_row), p.value)
                << c.name << " at (" << p.x << ", " << p.dib_row << ")";
        }
    }
}

TEST(BlockStore, WritesTheLowByte)
{
    TestPicture picture({8, 8, 8, 8, 0});
    int16_t block[BLOCK_VALUES] = {};
    // Neither value fits a byte: a store that limited them would give 255 and 0.
    block[0] = 0x1234;
    block[63] = -2;
    store_block(picture.state(), picture.origin(), block, 0, 0);
    EXPECT_EQ(picture.pixel(0, 7), 0x34);
    EXPECT_EQ(picture.pixel(7, 0), 0xFE);
}

}  // namespace
