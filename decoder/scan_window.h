// A stretch of the file read ahead into memory, from the input buffer's
// current block on, so that the entropy-coded segments in it can be decoded
// on several threads. The input buffer goes on taking its fills from it, as
// it would from the file: what the decode reads, and where, stays the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/decoder_state.h"

struct ScanWindow {
    uint8_t* bytes = nullptr;  // the file from offset `first` on
    uint8_t* work = nullptr;   // copies to decode in, capacity + WORK_SLACK bytes
    size_t capacity = 0;       // a whole number of input buffer fills
    size_t size = 0;
    uint64_t first = 0;
    bool at_end = false;  // the file ends at first + size
};

// Work bytes beyond the capacity, for copies that overlap in the file and
// so lie apart in the work bytes.
constexpr size_t WORK_SLACK = 64 * 1024;

// The window's bytes and its work copies in one block taken from `memory`,
// which must hold window_bytes(capacity).
constexpr size_t window_bytes(size_t capacity)
{
    return 2 * capacity + WORK_SLACK;
}
void place_scan_window(ScanWindow& window, uint8_t* memory, size_t capacity);

// Reads the window again: the input buffer's block as the buffer holds it,
// the bytes read ahead and not yet taken, then the file up to the capacity.
void fill_scan_window(DecoderState& state, ScanWindow& window);
// Ends the reading ahead; the fills take from the file again. Only where the
// input has taken every byte read ahead, or is done with.
void close_scan_window(DecoderState& state, ScanWindow& window);

// The offset in the file of the reader's current byte.
uint64_t input_position(const DecoderState& state);
// Puts the reader on the byte at `offset`, which the window holds, with the
// input buffer's block and fill count as the fills would have left them.
void seek_input(DecoderState& state, const ScanWindow& window, uint64_t offset);
