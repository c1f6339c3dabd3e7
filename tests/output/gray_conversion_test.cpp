/*
 * Checks that gray conversion turns each sample into (sample + 128) / 2, limited to 0..127, over
 * the whole block or only its 4 x 4 corner.
 */
#include <gtest/gtest.h>

#include "output/pixel_output.h"

namespace {

TEST(GrayConversion, SamplesBecomeHalvedLimitedLevels)
{
    struct Case {
        int16_t sample;
        int16_t index;
    };
    // 32640 + 128 is 32768, the first sum too large for 16 bits: wrapped, it would turn white into
    // black.
    const Case cases[] = {
        {127, 127}, {-128, 0}, {300, 127},   {-300, 0},    {0, 64},
        {-1, 63},   {1, 64},   {32767, 127}, {32640, 127}, {-32768, 0},
    };
    for (const Case& c : cases) {
        int16_t block[BLOCK_VALUES];
        for (int16_t& value : block) {
            value = c.sample;
        }
        convert_gray_block(block);
        for (int i = 0; i < BLOCK_VALUES; ++i) {
            ASSERT_EQ(block[i], c.index) << "sample " << c.sample << " at " << i;
        }
    }
}

TEST(GrayConversion, HalfFormConvertsOnlyTheCorner)
{
    int16_t block[BLOCK_VALUES];
    for (int16_t& value : block) {
        // 126 converts to (126 + 128) / 2 = 127, so converted and untouched values differ.
        value = 126;
    }
    convert_gray_block_half(block);
    for (int r = 0; r < BLOCK_SIDE; ++r) {
        for (int c = 0; c < BLOCK_SIDE; ++c) {
            EXPECT_EQ(block[BLOCK_SIDE * r + c], r < 4 && c < 4 ? 127 : 126) << r << "," << c;
        }
    }
}

}  // namespace
