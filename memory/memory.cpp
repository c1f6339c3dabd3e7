#include "memory/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

struct GlobalBlock {
    uint8_t* bytes;
    uint64_t size;
    size_t mapped_length;  // of a block mapped by map_large_block, else 0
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

// Blocks from 2 MiB on (pictures from some 2 MP, one huge page) are mapped
// from the system directly, aligned to a huge page and advised to be backed
// by huge pages: filling a 48 MP picture then takes some 25 page faults
// instead of some 11,700, and a seventh of the time. Mapped pages come
// zero-filled, as calloc's do.
constexpr uint64_t LARGE_BLOCK = uint64_t{2} << 20;
constexpr size_t HUGE_PAGE = size_t{2} << 20;
// WebAssembly's munmap cannot give back the ends of a mapping (each mapped
// block leaked whole) and its memory has no huge pages: calloc serves there.
#ifdef __EMSCRIPTEN__
constexpr bool MAP_LARGE_BLOCKS = false;
#else
constexpr bool MAP_LARGE_BLOCKS = true;
#endif

size_t huge_pages_round_up(size_t length)
{
    return (length + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

// `size` bytes at the start of a mapping of `length` bytes, or nullptr. The
// mapping ends at least one byte after the block, and the address sanitizer
// is told that those bytes are not the block's, as it knows of heap blocks.
uint8_t* map_large_block(size_t size, size_t& length)
{
    length = huge_pages_round_up(size + 1);
    // A huge page more than the block, of which the unaligned ends go back.
    const size_t reserved = length + HUGE_PAGE;
    if (length <= size || reserved < length)
        return nullptr;
    void* mapping =
        mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto* first = static_cast<uint8_t*>(mapping);
    const uintptr_t address = reinterpret_cast<uintptr_t>(first);
    const size_t head = huge_pages_round_up(address) - address;
    if (head > 0)
        munmap(first, head);
    if (HUGE_PAGE - head > 0)
        munmap(first + head + length, HUGE_PAGE - head);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block is an ordinary mapping.
    madvise(first + head, length, MADV_HUGEPAGE);
#endif
#ifdef ORVANE_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(first + head + size, length - size);
#endif
    return first + head;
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
    auto* handle = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (handle == nullptr)
        return nullptr;
    // Zero-filled, so that bytes no decode reaches are reproducible; large
    // blocks come as untouched zero pages and cost memory only when written.
    size_t mapped_length = 0;
    auto* bytes = MAP_LARGE_BLOCKS && size >= LARGE_BLOCK
                      ? map_large_block(static_cast<size_t>(size), mapped_length)
                      : static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (bytes == nullptr) {
        std::free(handle);
        return nullptr;
    }
    *handle = GlobalBlock{bytes, size, mapped_length};
    ++live_global_blocks;
    return handle;
}

uint8_t* global_lock(GlobalHandle handle)
{
    return handle->bytes;
}

void global_free(GlobalHandle handle)
{
    if (handle == nullptr)
        return;
    if (handle->mapped_length > 0) {
#ifdef ORVANE_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(handle->bytes, handle->mapped_length);
#endif
        munmap(handle->bytes, handle->mapped_length);
    } else
        std::free(handle->bytes);
    std::free(handle);
    --live_global_blocks;
}

uint64_t global_size(GlobalHandle handle)
{
    return handle->size;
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
