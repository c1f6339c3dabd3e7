/*
 * Runs the MCU store routines over whole synthetic pictures of awkward sizes and compares every
 * pixel with an index worked out separately. decode_picture feeds the MCUs and count_differences
 * checks the result, both from the same coordinate-based samples. Further tests cover gray output
 * from colour layouts, MCUs that arrive after the end, and cursors set to extreme values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "mcu_source.h"
#include "output/pixel_output.h"
#include "test_picture.h"

namespace {

struct Size {
    uint16_t width;
    uint16_t height;
};

// Sizes that leave every kind of partial MCU at the right and bottom edges.
const Size SIZES[] = {{1, 1}, {3, 5}, {9, 7}, {12, 20}, {20, 8}, {21, 18}, {33, 35}, {16, 16}};

std::string describe(const Layout& layout, Size size)
{
    return std::string(layout.name) + " " + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

TEST(McuOutput, EveryPixelGetsItsIndexAndNothingElseIsWritten)
{
    for (const Layout* layout : ALL_LAYOUTS) {
        for (Size size : SIZES) {
            TestPicture picture(
                geometry_for(size.width, size.height, layout->mcu_width(), layout->mcu_height()));
            decode_picture(picture, *layout);
            std::string first;
            EXPECT_EQ(count_differences(picture, *layout, first), 0)
                << describe(*layout, size) << ": " << first;
            EXPECT_TRUE(picture.outside_untouched()) << describe(*layout, size);
        }
    }
}

TEST(McuOutput, GrayOnlyGivesTheBytesOfTheGrayRoutine)
{
    // The two pictures are compared byte for byte because count_differences goes by the layout and
    // would expect colour indices here.
    for (const Layout* layout : COLOUR_LAYOUTS) {
        // The reference needs the same block size, 8 or 4, since that decides which luma sample
        // falls on each pixel; the MCU size may differ.
        const Layout& gray = layout->block == 8 ? GRAY : GRAY_HALF;
        for (Size size : SIZES) {
            TestPicture colour(
                geometry_for(size.width, size.height, layout->mcu_width(), layout->mcu_height()));
            colour.state().gray_output = true;
            decode_picture(colour, *layout);

            TestPicture reference(
                geometry_for(size.width, size.height, gray.mcu_width(), gray.mcu_height()));
            decode_picture(reference, gray);

            EXPECT_EQ(colour.memory(), reference.memory()) << describe(*layout, size);
        }
    }
}

TEST(McuOutput, MoreMcusAfterTheEndWriteNothing)
{
    for (const Layout* layout : ALL_LAYOUTS) {
        TestPicture picture(geometry_for(21, 18, layout->mcu_width(), layout->mcu_height()));
        decode_picture(picture, *layout);
        // A copy, so that later stores cannot change what they are compared with.
        const std::vector<uint8_t> finished = picture.memory();

        // A later scan: the cursor goes on below the picture.
        const int columns = picture.state().grid_width / layout->mcu_width();
        // Room for the largest MCU, the four luma and two chroma blocks of 4:2:0.
        std::vector<int16_t> mcu(6 * BLOCK_VALUES);
        for (int i = 0; i < 3 * columns; ++i) {
            fill_mcu(mcu.data(), *layout, i % columns, 0, layout->colour());
            // decode_picture left mcu_buffer pointing into its own vector, which is gone by now,
            // so it must be set before the next store.
            picture.state().mcu_buffer = mcu.data();
            layout->store(picture.state());
        }
        EXPECT_EQ(picture.memory(), finished) << layout->name;
    }
}

TEST(McuOutput, NoCursorValueWritesOutsideThePicture)
{
    // The picture is 9 x 9, so 8 is the last column or row and 9 the first beyond. -4, -8 and -16
    // put a span of that many pixels just off the near edge. From INT32_MAX - 8 a step of 8 still
    // fits 32 bits; from INT32_MAX no step does.
    const int32_t values[] = {
        INT32_MIN, INT32_MIN + 1, -17,   -16,           -9,       -8, -5, -4, -1, 0, 1, 5, 8, 9, 15,
        16,        32767,         65535, INT32_MAX - 8, INT32_MAX};
    std::vector<int16_t> mcu(6 * BLOCK_VALUES);
    for (const Layout* layout : ALL_LAYOUTS) {
        for (int32_t x : values) {
            for (int32_t y : values) {
                // A new picture for each pair, as a store may move the cursor and write pixels.
                TestPicture picture(geometry_for(9, 9, layout->mcu_width(), layout->mcu_height()));
                picture.state().out_x = x;
                picture.state().out_y = y;
                fill_mcu(mcu.data(), *layout, 0, 0, layout->colour());
                picture.state().mcu_buffer = mcu.data();
                layout->store(picture.state());
                // Only the surroundings are checked: some of these cursors do draw inside the
                // picture.
                EXPECT_TRUE(picture.outside_untouched())
                    << layout->name << " cursor " << x << ", " << y;
            }
        }
    }
}

}  // namespace
