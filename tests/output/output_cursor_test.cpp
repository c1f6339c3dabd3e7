/*
 * Checks how the output cursor walks a picture whose rows are stored bottom first: right by one
 * MCU, back to column 0 and one MCU row lower at the edge of the grid, and done once the next MCU
 * would lie wholly below row 0. Most tests drive it through decode_picture and look at the cursor,
 * the progress calls and the pixels written; one calls advance_output_cursor directly from extreme
 * positions. The last test uses the same walk to prove the MCU sizes that mcu_extent reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcu_source.h"
#include "output/pixel_output.h"
#include "test_picture.h"

namespace {

struct ProgressCall {
    ProgressWindow window;
    int32_t y;
    int32_t height;
};

// The hook is a plain function with no user pointer, so it records into this shared list; a test
// must clear the list before each decode.
std::vector<ProgressCall> progress_calls;

void record_progress(ProgressWindow window, int32_t y, int32_t height)
{
    progress_calls.push_back({window, y, height});
}

struct CursorCase {
    const char* name;
    const Layout& layout;
    OutputGeometry geometry;  // width, height, grid width, grid height, first out_y
    int mcus;                 // MCUs stored before image_done
    // Values of out_y after each step to a further MCU row. The step that sets image_done is not
    // reported.
    std::vector<int32_t> progress_rows;
    int32_t final_y;
};

TEST(OutputCursor, WalksThePictureAndEndsAfterItsLastRow)
{
    // out_y is the DIB row of the MCU's bottom line, so it starts at height minus MCU height. For
    // 420 with 20 rows: 20 - 16 = 4, then -12, where rows 0 to 3 are still to be stored, then -28,
    // which ends the picture.
    const CursorCase cases[] = {
        {"one pixel tall", GRAY, {8, 1, 8, 8, -7}, 1, {}, -15},
        {"gray 9 wide", GRAY, {9, 8, 16, 8, 0}, 2, {}, -8},
        {"444 12 wide", COLOUR_444, {12, 8, 16, 8, 0}, 2, {}, -8},
        {"gray 16 rows", GRAY, {8, 16, 8, 16, 8}, 2, {0}, -8},
        {"gray 16 x 16", GRAY, {16, 16, 16, 16, 8}, 4, {0}, -8},
        {"422 20 wide", COLOUR_422, {20, 8, 32, 8, 0}, 2, {}, -8},
        {"422 half 10 wide", COLOUR_422_HALF, {10, 4, 16, 4, 0}, 2, {}, -4},
        {"420 16 x 16", COLOUR_420, {16, 16, 16, 16, 0}, 1, {}, -16},
        {"420 20 rows", COLOUR_420, {16, 20, 16, 32, 4}, 2, {-12}, -28},
        {"420 half 10 rows", COLOUR_420_HALF, {8, 10, 8, 16, 2}, 2, {-6}, -14},
        {"half, frame height 7", GRAY_HALF, {4, 4, 4, 4, 0}, 1, {}, -4},
        {"half, frame height 17", GRAY_HALF, {4, 9, 4, 12, 5}, 3, {1, -3}, -7},
        {"444 half 3 wide", COLOUR_444_HALF, {3, 4, 4, 4, 0}, 1, {}, -4},
    };
    int window_object = 0;
    ProgressWindow window = &window_object;
    for (const CursorCase& c : cases) {
        TestPicture picture(c.geometry);
        picture.state().show_progress = record_progress;
        progress_calls.clear();

        // The limit of 1000 MCUs ends the loop even if image_done is never set.
        EXPECT_EQ(decode_picture(picture, c.layout, window, 1000), c.mcus) << c.name;

        const OutputState& state = picture.state();
        EXPECT_TRUE(state.image_done) << c.name;
        EXPECT_EQ(state.out_x, 0) << c.name;
        EXPECT_EQ(state.out_y, c.final_y) << c.name;
        std::vector<int32_t> rows;
        for (const ProgressCall& call : progress_calls) {
            rows.push_back(call.y);
            EXPECT_EQ(call.window, window) << c.name;
            EXPECT_EQ(call.height, c.geometry.out_height) << c.name;
        }
        EXPECT_EQ(rows, c.progress_rows) << c.name;
        EXPECT_EQ(picture.written_count(), c.geometry.out_width * c.geometry.out_height) << c.name;
        EXPECT_TRUE(picture.outside_untouched()) << c.name;
    }
}

TEST(OutputCursor, OnePixelTallPictureGetsTheTopRowOfEachBlock)
{
    // The MCUs cover DIB rows -7 to 0, so only their top line falls inside the picture.
    TestPicture picture({9, 1, 16, 8, -7});
    EXPECT_EQ(decode_picture(picture, GRAY), 2);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(picture.pixel(x, 0), gray_level(x, 0)) << "column " << x;
    }
}

TEST(OutputCursor, StepsWithoutAProgressHook)
{
    // Two MCU rows, so the cursor takes the step at which a hook would be called.
    TestPicture picture({8, 16, 8, 16, 8});
    EXPECT_EQ(decode_picture(picture, GRAY), 2);
    EXPECT_TRUE(picture.state().image_done);
}

TEST(OutputCursor, StepsFromExtremeCursorValuesWithoutOverflow)
{
    struct Case {
        int32_t x, y;
        int32_t next_x, next_y;
        bool done;
    };
    // The picture is done when the new out_y is -8 or less: from 1 it becomes -7 and one row still
    // shows, from 0 it becomes -8. At INT32_MIN the row stays put, since wrapping would turn it
    // into a large positive row.
    const Case cases[] = {
        {INT32_MAX, 0, 0, -8, true},
        {INT32_MAX - 4, INT32_MAX, 0, INT32_MAX - 8, false},
        {8, INT32_MIN, 0, INT32_MIN, true},
        {INT32_MIN, 0, INT32_MIN + 8, 0, false},
        {8, 1, 0, -7, false},
        {8, 0, 0, -8, true},
    };
    for (const Case& c : cases) {
        TestPicture picture({16, 16, 16, 16, 8});
        OutputState& state = picture.state();
        state.out_x = c.x;
        state.out_y = c.y;
        advance_output_cursor(state, 8, 8);
        EXPECT_EQ(state.out_x, c.next_x) << c.x << ", " << c.y;
        EXPECT_EQ(state.out_y, c.next_y) << c.x << ", " << c.y;
        EXPECT_EQ(state.image_done != 0, c.done) << c.x << ", " << c.y;
    }
}

// A picture of 2 x 2 MCUs of the size that mcu_extent gives takes exactly
// four MCUs of the routine, each pixel in its place, only if that size is
// the routine's own step.
TEST(McuExtent, IsTheStepOfEachRoutine)
{
    struct Case {
        const Layout& layout;
        ImageType image_type;
        SizeMode size_mode;
    };
    const Case cases[] = {
        {GRAY, IMAGE_GRAY, SIZE_FULL},      {GRAY_HALF, IMAGE_GRAY, SIZE_HALF},
        {COLOUR_422, IMAGE_422, SIZE_FULL}, {COLOUR_422_HALF, IMAGE_422, SIZE_HALF},
        {COLOUR_420, IMAGE_420, SIZE_FULL}, {COLOUR_420_HALF, IMAGE_420, SIZE_HALF},
        {COLOUR_444, IMAGE_444, SIZE_FULL}, {COLOUR_444_HALF, IMAGE_444, SIZE_HALF},
    };
    for (const Case& c : cases) {
        // For 420 at full size, 16 x 16 gives a 32 x 32 picture and four MCUs. An extent of 8 x 8
        // would give a 16 x 16 picture, which a single MCU fills.
        const McuExtent extent = mcu_extent(c.image_type, c.size_mode);
        const auto width = static_cast<uint16_t>(2 * extent.width);
        const auto height = static_cast<uint16_t>(2 * extent.height);
        TestPicture picture(geometry_for(width, height, extent.width, extent.height));
        EXPECT_EQ(decode_picture(picture, c.layout), 4) << c.layout.name;
        std::string first;
        EXPECT_EQ(count_differences(picture, c.layout, first), 0) << c.layout.name << ": " << first;
    }
}

}  // namespace
