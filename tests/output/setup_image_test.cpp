/*
 * Checks what setup_image derives from a frame: output size, stride, MCU grid, first cursor
 * position, colour table and the DIB that holds them. The fixture keeps the state, the frame
 * layout and the size mode; a test calls prepare, changes the state if it wants to, and then calls
 * set_up. Blocks come from an allocator whose failures the tests can arrange, and TearDown frees
 * the DIB and resets those arrangements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "image/image_buffer.h"
#include "output/setup_image.h"

namespace {

struct Frame {
    uint16_t width;
    uint16_t height;
    ImageType image_type;
    uint16_t block_cols;  // as the frame header rounds them for the type
    uint16_t block_rows;
    SizeMode size_mode;
    bool gray_output;
};

class SetupImage : public ::testing::Test {
protected:
    // Starts from a fresh state each time. The old state is destroyed without freeing its DIB, so
    // a test that prepares twice has to free the handle in between.
    OutputState& prepare(const Frame& frame)
    {
        state_ = std::make_unique<OutputState>();
        state_->gray_output = frame.gray_output;
        layout_ = {frame.width, frame.height, frame.block_cols, frame.block_rows, frame.image_type};
        size_mode_ = frame.size_mode;
        return *state_;
    }

    // size_mode_ is both request and answer: afterwards it holds the size that was chosen, full or
    // half.
    bool set_up() { return setup_image(*state_, layout_, size_mode_); }

    void TearDown() override
    {
        // These settings are not part of the fixture, so a limit left in place would make
        // allocations in later tests fail.
        fail_allocations_after(-1);
        set_allocation_limit(0);
        if (state_ && state_->dib_handle != nullptr)
            global_free(state_->dib_handle);
    }

    // RGB of colour table entry `index` of the set-up DIB.
    std::array<int, 3> table_entry(int index)
    {
        // A colour table entry is four bytes in the order blue, green, red, reserved, hence the
        // reversed indices below. The values are copied out before the block is unlocked.
        const uint8_t* quad = global_lock(state_->dib_handle) + DIB_HEADER_SIZE + 4 * index;
        std::array<int, 3> rgb = {quad[2], quad[1], quad[0]};
        global_unlock(state_->dib_handle);
        return rgb;
    }

    std::unique_ptr<OutputState> state_;
    FrameLayout layout_{};
    SizeMode size_mode_ = SIZE_AUTO;
};

TEST_F(SetupImage, GeometryAndCursorStart)
{
    // Half size rounds up: 5 rows give 3. The stride is the width rounded up to a multiple of 4,
    // as 50 to 52. The grid is the block count times 8, or times 4 at half size, and out_y is the
    // height minus one MCU: 100 - 16 = 84 for 420. Auto keeps 1100 x 900 at full size, and one
    // more column or row halves it.
    const struct {
        const char* name;
        Frame frame;
        uint8_t size_mode;
        uint16_t out_width, out_height;
        uint32_t row_stride;
        int32_t grid_width, grid_height, out_y;
    } cases[] = {
        {"100 rows gray full",
         {100, 100, IMAGE_GRAY, 13, 13, SIZE_FULL, 1},
         0,
         100,
         100,
         100,
         104,
         104,
         92},
        {"100 rows 420 full",
         {100, 100, IMAGE_420, 14, 14, SIZE_FULL, 0},
         0,
         100,
         100,
         100,
         112,
         112,
         84},
        {"100 rows gray half",
         {100, 100, IMAGE_GRAY, 13, 13, SIZE_HALF, 1},
         1,
         50,
         50,
         52,
         52,
         52,
         46},
        {"100 rows 420 half",
         {100, 100, IMAGE_420, 14, 14, SIZE_HALF, 0},
         1,
         50,
         50,
         52,
         56,
         56,
         42},
        {"5 rows full", {8, 5, IMAGE_GRAY, 1, 1, SIZE_FULL, 1}, 0, 8, 5, 8, 8, 8, -3},
        {"5 rows half", {8, 5, IMAGE_GRAY, 1, 1, SIZE_HALF, 1}, 1, 4, 3, 4, 4, 4, -1},
        {"7 rows half", {8, 7, IMAGE_444, 1, 1, SIZE_HALF, 0}, 1, 4, 4, 4, 4, 4, 0},
        {"17 rows half", {8, 17, IMAGE_444, 1, 3, SIZE_HALF, 0}, 1, 4, 9, 4, 4, 12, 5},
        {"1x1 420 full", {1, 1, IMAGE_420, 2, 2, SIZE_FULL, 0}, 0, 1, 1, 4, 16, 16, -15},
        {"1x1 420 half", {1, 1, IMAGE_420, 2, 2, SIZE_HALF, 0}, 1, 1, 1, 4, 8, 8, -7},
        {"641x481 422 half",
         {641, 481, IMAGE_422, 82, 61, SIZE_HALF, 0},
         1,
         321,
         241,
         324,
         328,
         244,
         237},
        {"auto 1100x900",
         {1100, 900, IMAGE_444, 138, 113, SIZE_AUTO, 0},
         0,
         1100,
         900,
         1100,
         1104,
         904,
         892},
        {"auto 1101x900",
         {1101, 900, IMAGE_444, 138, 113, SIZE_AUTO, 0},
         1,
         551,
         450,
         552,
         552,
         452,
         446},
        {"auto 1100x901",
         {1100, 901, IMAGE_444, 138, 113, SIZE_AUTO, 0},
         1,
         550,
         451,
         552,
         552,
         452,
         447},
        {"full stays full",
         {2000, 10, IMAGE_GRAY, 250, 2, SIZE_FULL, 1},
         0,
         2000,
         10,
         2000,
         2000,
         16,
         2},
        {"other requests mean half",
         {16, 16, IMAGE_GRAY, 2, 2, static_cast<SizeMode>(2), 1},
         1,
         8,
         8,
         8,
         8,
         8,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputState& state = prepare(c.frame);
        ASSERT_TRUE(set_up());
        EXPECT_EQ(size_mode_, c.size_mode);
        EXPECT_EQ(state.out_width, c.out_width);
        EXPECT_EQ(state.out_height, c.out_height);
        EXPECT_EQ(state.row_stride, c.row_stride);
        EXPECT_EQ(state.grid_width, c.grid_width);
        EXPECT_EQ(state.grid_height, c.grid_height);
        EXPECT_EQ(state.out_x, 0);
        EXPECT_EQ(state.out_y, c.out_y);
        ASSERT_NE(state.dib_handle, nullptr);
        // 1064 bytes are the 40 byte header and 256 colour table entries of 4 bytes. The pixel
        // rows follow, so 100 rows of 100 bytes make 11064.
        EXPECT_EQ(global_size(state.dib_handle), 1064u + uint64_t{c.out_height} * c.row_stride);
        uint8_t* header = global_lock(state.dib_handle);
        // The low 16 bits of the little-endian width, and below it of the height, which is enough
        // for these sizes.
        EXPECT_EQ(header[4] | header[5] << 8, c.out_width);
        EXPECT_EQ(header[8] | header[9] << 8, c.out_height);
        global_unlock(state.dib_handle);
        global_free(state.dib_handle);
        // Without this TearDown would free the last case's block a second time.
        state.dib_handle = nullptr;
    }
}

TEST_F(SetupImage, ColourPictureGetsTheCubeAndTheIndexTable)
{
    OutputState& state = prepare({16, 8, IMAGE_422, 2, 1, SIZE_FULL, 0});
    ASSERT_TRUE(set_up());
    // Entry 142 is 40 * 3 + 5 * 4 + 2, a colour inside the cube. The cube ends at 200 + 35 + 4 =
    // 239, the sum of the three largest table entries checked below, so 245 lies past it and is
    // black.
    EXPECT_EQ(table_entry(142), (std::array<int, 3>{149, 144, 128}));
    EXPECT_EQ(table_entry(245), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(state.colour_index_table[COLOUR_INDEX_BLUE_PART + 255], 4);
    EXPECT_EQ(state.colour_index_table[COLOUR_INDEX_GREEN_PART + 255], 35);
    EXPECT_EQ(state.colour_index_table[COLOUR_INDEX_RED_PART + 255], 200);
    // So that the vector kernels may compute the table's entries.
    EXPECT_TRUE(state.standard_colour_index);
}

TEST_F(SetupImage, GrayOutputGetsTheRampAndKeepsTheIndexTable)
{
    // A colour frame decoded gray only keeps its type but shows the ramp.
    OutputState& state = prepare({16, 8, IMAGE_422, 2, 1, SIZE_FULL, 1});
    // A marker that no standard entry equals, as those end at 200; any write to the table would
    // show.
    for (uint16_t& entry : state.colour_index_table)
        entry = 0x1234;
    ASSERT_TRUE(set_up());
    // Entry i is the gray 2 * i up to 127, which gives 254; the upper half of the table stays
    // black.
    EXPECT_EQ(table_entry(1), (std::array<int, 3>{2, 2, 2}));
    EXPECT_EQ(table_entry(127), (std::array<int, 3>{254, 254, 254}));
    EXPECT_EQ(table_entry(128), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(table_entry(255), (std::array<int, 3>{0, 0, 0}));
    for (uint16_t entry : state.colour_index_table)
        ASSERT_EQ(entry, 0x1234);
}

TEST_F(SetupImage, BitsStartAsZerosPaddingIncluded)
{
    // Leave a scribbled block of the same size for the allocator to hand back.
    GlobalHandle earlier = create_dib(13, 6);
    ASSERT_NE(earlier, nullptr);
    uint8_t* bytes = global_lock(earlier);
    std::fill(bytes, bytes + global_size(earlier), uint8_t{0xA5});
    global_unlock(earlier);
    global_free(earlier);

    OutputState& state = prepare({13, 6, IMAGE_GRAY, 2, 1, SIZE_FULL, 1});
    ASSERT_TRUE(set_up());
    const uint8_t* block = global_lock(state.dib_handle);
    // A width of 13 makes a stride of 16, so the 6 * 16 = 96 bytes include three bytes of padding
    // per row.
    for (size_t i = 1064; i < 1064 + 6 * 16; ++i)
        ASSERT_EQ(block[i], 0) << "byte " << i;
    global_unlock(state.dib_handle);
}

TEST_F(SetupImage, OutOfMemoryFailsAndLeavesNoBlock)
{
    int before = global_blocks_alive();
    OutputState& state = prepare({64, 64, IMAGE_444, 8, 8, SIZE_FULL, 0});
    // The failed call has to replace this with null, or TearDown would pass it to global_free.
    state.dib_handle = reinterpret_cast<GlobalHandle>(&state);  // a stale value from elsewhere
    // Makes the very first allocation fail.
    fail_allocations_after(0);
    EXPECT_FALSE(set_up());
    EXPECT_EQ(state.dib_handle, nullptr);
    EXPECT_EQ(global_blocks_alive(), before);
}

TEST_F(SetupImage, LargestFrameHalvesWithoutWrapping)
{
    // 65535 x 65535 at half size is 32768 x 32768: 1 GB of bits, over the limit.
    set_allocation_limit(uint64_t{1} << 20);
    // Rounding up adds 1 to 65535 before halving, which in 16 bits would wrap to 0 and give a size
    // of 0 instead of 32768.
    OutputState& state = prepare({65535, 65535, IMAGE_GRAY, 8192, 8192, SIZE_AUTO, 1});
    EXPECT_FALSE(set_up());
    EXPECT_EQ(size_mode_, SIZE_HALF);
    // The geometry is expected even though set_up failed, so it has to be worked out before the
    // allocation is tried.
    EXPECT_EQ(state.out_width, 32768);
    EXPECT_EQ(state.out_height, 32768);
    EXPECT_EQ(state.row_stride, 32768u);
    EXPECT_EQ(state.grid_width, 32768);
    EXPECT_EQ(state.out_y, 32764);
}

TEST_F(SetupImage, FullWidthFrameGetsA17BitStride)
{
    // The width 65535 rounds up to a stride of 65536, one more than 16 bits can hold. A single row
    // keeps the DIB small.
    OutputState& state = prepare({65535, 1, IMAGE_GRAY, 8192, 1, SIZE_FULL, 1});
    ASSERT_TRUE(set_up());
    EXPECT_EQ(state.row_stride, 65536u);
    EXPECT_EQ(state.grid_width, 65536);
    EXPECT_EQ(state.out_y, -7);
    EXPECT_EQ(global_size(state.dib_handle), 1064u + 65536u);
}

}  // namespace
