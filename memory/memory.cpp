#include "memory/memory.h"

#include <cstdlib>
#include <cstring>

struct GlobalBlock {
    uint8_t* bytes;
    uint64_t size;
    int locks;
};

namespace {

int allocations_before_failure = -1;
uint64_t allocation_limit = 0;
int live_global_blocks = 0;

bool allocation_allowed(uint64_t size)
{
    if (allocation_limit != 0 && size > allocation_limit)
        return false;
    if (allocations_before_failure == 0)
        return false;
    if (allocations_before_failure > 0)
        --allocations_before_failure;
    return true;
}

}  // namespace

LocalSlot::~LocalSlot()
{
    std::free(block);
}

void* local_block(LocalSlot& slot, uint16_t size)
{
    // A zero-byte request still yields a block, so that "has a block" stays
    // the sign that the slot was ever filled.
    size_t bytes = size == 0 ? 1 : size;
    void* grown = allocation_allowed(bytes) ? std::realloc(slot.block, bytes) : nullptr;
    if (grown == nullptr) {
        std::free(slot.block);
        slot.block = nullptr;
        slot.size = 0;
        return nullptr;
    }
    if (bytes > slot.size)
        std::memset(static_cast<uint8_t*>(grown) + slot.size, 0, bytes - slot.size);
    slot.block = grown;
    slot.size = static_cast<uint16_t>(size);
    return grown;
}

GlobalHandle global_alloc(uint64_t size)
{
    if (size == 0 || size > SIZE_MAX || !allocation_allowed(size))
        return nullptr;
    // Zero-filled, so that bytes no decode reaches are reproducible; large
    // blocks come as untouched zero pages and cost memory only when written.
    auto* bytes = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (bytes == nullptr)
        return nullptr;
    auto* handle = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (handle == nullptr) {
        std::free(bytes);
        return nullptr;
    }
    *handle = GlobalBlock{bytes, size, 0};
    ++live_global_blocks;
    return handle;
}

uint8_t* global_lock(GlobalHandle handle)
{
    ++handle->locks;
    return handle->bytes;
}

void global_unlock(GlobalHandle handle)
{
    if (handle->locks > 0)
        --handle->locks;
}

void global_free(GlobalHandle handle)
{
    if (handle == nullptr)
        return;
    std::free(handle->bytes);
    std::free(handle);
    --live_global_blocks;
}

uint64_t global_size(GlobalHandle handle)
{
    return handle->size;
}

int global_lock_count(GlobalHandle handle)
{
    return handle->locks;
}

void fail_allocations_after(int count)
{
    allocations_before_failure = count;
}

void set_allocation_limit(uint64_t bytes)
{
    allocation_limit = bytes;
}

int global_blocks_alive()
{
    return live_global_blocks;
}
