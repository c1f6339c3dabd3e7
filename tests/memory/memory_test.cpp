#include <gtest/gtest.h>

#include <cstring>

#include "memory/memory.h"

namespace {

TEST(LocalBlock, NewAndGrownBytesAreZeroAndKeptBytesStay)
{
    LocalSlot slot;
    auto* bytes = static_cast<uint8_t*>(local_block(slot, 16));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0);
    std::memset(bytes, 0xAB, 16);
    bytes = static_cast<uint8_t*>(local_block(slot, 4000));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0xAB);
    for (int i = 16; i < 4000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    bytes = static_cast<uint8_t*>(local_block(slot, 8));
    EXPECT_EQ(bytes[7], 0xAB);
    // Growing again after a shrink zero-fills what was given up.
    bytes = static_cast<uint8_t*>(local_block(slot, 16));
    EXPECT_EQ(bytes[8], 0);
}

TEST(LocalBlock, FailureLeavesTheSlotEmpty)
{
    LocalSlot slot;
    ASSERT_NE(local_block(slot, 100), nullptr);
    fail_allocations_after(0);
    EXPECT_EQ(local_block(slot, 200), nullptr);
    fail_allocations_after(-1);
    EXPECT_EQ(slot.block, nullptr);
    EXPECT_NE(local_block(slot, 10), nullptr);
}

TEST(GlobalBlock, LocksAndFreesAndCountsLiveBlocks)
{
    int before = global_blocks_alive();
    GlobalHandle handle = global_alloc(uint64_t{1} << 20);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(global_blocks_alive(), before + 1);
    uint8_t* bytes = global_lock(handle);
    bytes[(1 << 20) - 1] = 7;
    global_unlock(handle);
    EXPECT_EQ(global_size(handle), uint64_t{1} << 20);
    global_free(handle);
    EXPECT_EQ(global_blocks_alive(), before);
}

// Blocks from 2 MiB on are mapped from the system rather than taken from the
// heap: the same zeroed, exactly sized, lockable blocks at either side of the
// line, odd sizes included.
TEST(GlobalBlock, LargeBlocksAreZeroedAndWholeLikeSmallOnes)
{
    const uint64_t sizes[] = {(uint64_t{2} << 20) - 1, uint64_t{2} << 20,
                              (uint64_t{3} << 20) + 1064 + 3, (uint64_t{6} << 20) + 1064 + 3};
    for (uint64_t size : sizes) {
        const int before = global_blocks_alive();
        GlobalHandle handle = global_alloc(size);
        ASSERT_NE(handle, nullptr) << size;
        EXPECT_EQ(global_size(handle), size);
        EXPECT_EQ(global_blocks_alive(), before + 1);
        uint8_t* bytes = global_lock(handle);
        size_t nonzero = 0;
        for (uint64_t i = 0; i < size; ++i)
            nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero, 0u) << size;
        std::memset(bytes, 0x5A, size);
        global_unlock(handle);
        EXPECT_EQ(global_lock(handle), bytes);
        EXPECT_EQ(bytes[size - 1], 0x5A);
        global_unlock(handle);
        global_free(handle);
        EXPECT_EQ(global_blocks_alive(), before);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif

#ifdef ADDRESS_SANITIZER
// Under the address sanitizer a write just past a large block is caught, as
// it is past a heap block.
TEST(GlobalBlockDeathTest, AWritePastALargeBlockIsCaught)
{
    const uint64_t size = (uint64_t{6} << 20) + 5;
    GlobalHandle handle = global_alloc(size);
    ASSERT_NE(handle, nullptr);
    volatile uint8_t* bytes = global_lock(handle);
    bytes[size - 1] = 1;
    EXPECT_DEATH(bytes[size] = 1, "AddressSanitizer");
    global_free(handle);
}
#endif

TEST(GlobalBlock, LimitAndInjectedFailureRefuseAllocations)
{
    set_allocation_limit(1000);
    EXPECT_EQ(global_alloc(1001), nullptr);
    GlobalHandle small = global_alloc(1000);
    EXPECT_NE(small, nullptr);
    global_free(small);
    set_allocation_limit(0);

    fail_allocations_after(1);
    GlobalHandle first = global_alloc(10);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(global_alloc(10), nullptr);
    fail_allocations_after(-1);
    global_free(first);
    EXPECT_EQ(global_alloc(0), nullptr);

    // Large blocks obey both controls too.
    const uint64_t large = uint64_t{8} << 20;
    set_allocation_limit(large - 1);
    EXPECT_EQ(global_alloc(large), nullptr);
    set_allocation_limit(0);
    fail_allocations_after(0);
    EXPECT_EQ(global_alloc(large), nullptr);
    fail_allocations_after(-1);
    // More than the address space holds is refused, not wrapped.
    EXPECT_EQ(global_alloc(UINT64_MAX - 4096), nullptr);
}

}  // namespace
