#include "decoder/scan_window.h"

#include <algorithm>
#include <cstring>

void place_scan_window(ScanWindow& window, uint8_t* memory, size_t capacity)
{
    window = {};
    window.bytes = memory;
    window.work = memory + capacity;
    window.capacity = capacity;
}

void fill_scan_window(DecoderState& state, ScanWindow& window)
{
    const size_t block = static_cast<size_t>(state.input_end - state.input_buffer);
    const size_t ahead = static_cast<size_t>(state.ahead_end - state.ahead_pos);
    if (ahead > 0)
        std::memmove(window.bytes + block, state.ahead_pos, ahead);
    std::memcpy(window.bytes, state.input_buffer, block);
    window.first = state.input_offset - block;
    window.size = block + ahead;
    // A short block is the file's last; the file stands at the window's end.
    window.at_end = state.input_eof;
    if (!window.at_end) {
        const size_t wanted = window.capacity - window.size;
        const size_t got = std::fread(window.bytes + window.size, 1, wanted, state.input_file);
        window.size += got;
        window.at_end = got < wanted;
    }
    state.ahead_pos = window.bytes + block;
    state.ahead_end = window.bytes + window.size;
}

void close_scan_window(DecoderState& state, ScanWindow& window)
{
    state.ahead_pos = nullptr;
    state.ahead_end = nullptr;
    window.size = 0;
}

uint64_t input_position(const DecoderState& state)
{
    return state.input_offset - static_cast<uint64_t>(state.input_end - state.input_pos);
}

void seek_input(DecoderState& state, const ScanWindow& window, uint64_t offset)
{
    const size_t index = static_cast<size_t>(offset - window.first);
    const size_t block = index / INPUT_BUFFER_SIZE * INPUT_BUFFER_SIZE;
    const size_t count = std::min<size_t>(INPUT_BUFFER_SIZE, window.size - block);
    // A short fill leaves the rest of the buffer as the block before held it.
    if (count < INPUT_BUFFER_SIZE && block >= INPUT_BUFFER_SIZE)
        std::memcpy(state.input_buffer, window.bytes + block - INPUT_BUFFER_SIZE,
                    INPUT_BUFFER_SIZE);
    std::memcpy(state.input_buffer, window.bytes + block, count);
    state.input_pos = state.input_buffer + (index - block);
    state.input_end = state.input_buffer + count;
    state.input_eof = count != INPUT_BUFFER_SIZE;
    state.input_offset = window.first + block + count;
    state.ahead_pos = window.bytes + block + count;
    state.ahead_end = window.bytes + window.size;
}
