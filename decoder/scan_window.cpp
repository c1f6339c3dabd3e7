#include "decoder/scan_window.h"

#include <algorithm>
#include <cstring>

#include "decoder/input_buffer.h"

void place_scan_window(ScanWindow& window, uint8_t* memory, size_t capacity)
{
    window = {};
    window.bytes = memory;
    window.work = memory + capacity;
    window.capacity = capacity;
}

void fill_scan_window(DecoderState& state, ScanWindow& window)
{
    // A whole fill, unless the file ends in it, as the window's blocks are.
    const bool ends = complete_fill(state);
    const size_t block = static_cast<size_t>(state.input_end - state.input_buffer);
    const size_t ahead = static_cast<size_t>(state.ahead_end - state.ahead_pos);
    if (ahead > 0)
        std::memmove(window.bytes + block, state.ahead_pos, ahead);
    std::memcpy(window.bytes, state.input_buffer, block);
    window.first = state.input_offset - block;
    window.size = block + ahead;
    // A short block is the file's last; the file stands at the window's end.
    window.at_end = ends;
    // Read as the input buffer reads, so that no byte waits in a stdio buffer;
    // only a file that can be sought back is read ahead, and it gives bytes
    // without waiting.
    while (!window.at_end && window.size < window.capacity) {
        const size_t got = read_available(state.input_file, window.bytes + window.size,
                                          window.capacity - window.size);
        window.size += got;
        window.at_end = got == 0;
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
    // As after the fills: the reader learns of the end of the file when a
    // read at the end of a short fill gives nothing.
    state.input_eof = false;
    state.input_offset = window.first + block + count;
    state.ahead_pos = window.bytes + block + count;
    state.ahead_end = window.bytes + window.size;
}
