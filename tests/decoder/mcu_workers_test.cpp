// The workers' check of the pipeline's two cursors: a worker that ends a
// batch with another output than the decoding thread ended it with stops
// the program, so that a store routine's new effect on the output cannot
// go unfollowed by the decoding thread.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/mcu_workers.h"

namespace {

constexpr int32_t MCU_SIDE = 8;

void store_cursor_move(OutputState& output)
{
    advance_output_cursor(output, MCU_SIDE, MCU_SIDE);
}

// The cursor's move and one effect more, which the decoding thread, moving
// its cursor alone, does not follow.
void store_cursor_move_and_more(OutputState& output)
{
    advance_output_cursor(output, MCU_SIDE, MCU_SIDE);
    output.standard_colour_index = true;
}

// A picture of one row of two MCUs, stored by one worker in one batch while
// this thread moves its own cursor over them; true once the batch is back.
bool store_one_batch(StoreMcu store)
{
    OutputState output;
    output.out_width = 2 * MCU_SIDE;
    output.out_height = MCU_SIDE;
    output.grid_width = 2 * MCU_SIDE;
    output.grid_height = MCU_SIDE;
    std::vector<int16_t> mcus(2 * BLOCK_VALUES);
    McuBatch batches[2];
    for (McuBatch& batch : batches)
        batch.mcus = mcus.data();
    McuWorkers workers;
    const BatchFormat format = {store, nullptr, false, BLOCK_VALUES};
    if (!start_workers(workers, 1, batches, 2, format, output))
        return false;
    const unsigned index = take_free_batch(workers);
    McuBatch& batch = batches[index];
    batch.mcu_count = 2;
    batch.out_x = output.out_x;
    batch.out_y = output.out_y;
    for (int m = 0; m < 2; ++m)
        advance_output_cursor(output, MCU_SIDE, MCU_SIDE);
    hand_on_batch(workers, index, output);
    wait_for_workers(workers);
    stop_workers(workers);
    return output.image_done && batch.mcu_count == 0;
}

TEST(McuWorkers, ABatchStoredAsTheDecodingThreadFollowedItComesBack)
{
    EXPECT_TRUE(store_one_batch(store_cursor_move));
}

TEST(McuWorkersDeathTest, AStoreEffectThatTheDecodingThreadDidNotFollowAbortsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(store_one_batch(store_cursor_move_and_more), "");
}

}  // namespace
