// The memory layer, at the bottom, needing nothing: the host's memory
// services, resizable local blocks owned by one slot each, and global blocks
// of any size addressed by 64-bit offsets. No block moves while it lives.
#pragma once

#include <cstddef>
#include <cstdint>

// A local block is owned by one slot for the whole life of its owner; it is
// resized by later requests, never freed while the owner lives.
struct LocalSlot {
    void* block = nullptr;
    uint16_t size = 0;

    LocalSlot() = default;
    LocalSlot(const LocalSlot&) = delete;
    LocalSlot& operator=(const LocalSlot&) = delete;
    ~LocalSlot();
};

// Returns the slot's block resized to `size` bytes, zero-filled where it grew,
// or nullptr when memory runs out (the slot then holds no block).
void* local_block(LocalSlot& slot, uint16_t size);

struct GlobalBlock;
using GlobalHandle = GlobalBlock*;

// One contiguous block of `size` zero bytes, or nullptr.
GlobalHandle global_alloc(uint64_t size);
// The block's first byte, the same for the block's whole life.
uint8_t* global_lock(GlobalHandle handle);
// Marks the end of a use of global_lock's pointer; as blocks never move,
// nothing is to be undone.
inline void global_unlock(GlobalHandle) {}
void global_free(GlobalHandle handle);
uint64_t global_size(GlobalHandle handle);

// Test and fuzzing controls. After `fail_allocations_after(n)` the next n
// allocations succeed and the following ones fail, until it is called with -1.
// Allocations above `set_allocation_limit(bytes)` fail (0 means no limit).
void fail_allocations_after(int count);
void set_allocation_limit(uint64_t bytes);
// Live global blocks, for leak checks in tests.
int global_blocks_alive();
