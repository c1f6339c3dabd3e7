#include "decoder/input_buffer.h"

#include <algorithm>
#include <cstring>

#include "decoder/decode_hooks.h"
#include "decoder/error_report.h"
#include "decoder/marker_codes.h"

// Bytes read ahead come first, as the file would give them. A read error
// counts as the end of the file: both give a short count.
static void fill_input(DecoderState& state)
{
    size_t count = std::min<size_t>(INPUT_BUFFER_SIZE, state.ahead_end - state.ahead_pos);
    if (count > 0)
        std::memcpy(state.input_buffer, state.ahead_pos, count);
    state.ahead_pos += count;
    if (count < INPUT_BUFFER_SIZE)
        count +=
            std::fread(state.input_buffer + count, 1, INPUT_BUFFER_SIZE - count, state.input_file);
    state.input_offset += count;
    state.input_eof = false;
    if (count != INPUT_BUFFER_SIZE) {
        state.input_eof = true;
        state.input_end = state.input_buffer + count;
    }
}

bool alloc_input_buffer(DecoderState& state)
{
    state.input_buffer = static_cast<uint8_t*>(local_block(state.input_slot, INPUT_BUFFER_SIZE));
    if (state.input_buffer == nullptr) {
        report_out_of_memory(state);
        return false;
    }
    return true;
}

void start_input(DecoderState& state)
{
    state.input_offset = 0;
    state.idle_offset = 0;
    state.ahead_pos = nullptr;
    state.ahead_end = nullptr;
    state.input_pos = state.input_buffer;
    state.input_end = state.input_buffer + INPUT_BUFFER_SIZE;
    fill_input(state);
}

bool refill_input(DecoderState& state)
{
    if (state.input_eof) {
        report_unexpected_eof(state);
        return false;
    }
    state.input_pos = state.input_buffer;
    fill_input(state);
    return true;
}

// Makes the byte at input_pos one of the file's. A refill may find nothing
// (a file whose length is a multiple of 1000), so the test is repeated; the
// second refill then reports the end of the file.
bool input_available(DecoderState& state)
{
    while (state.input_pos == state.input_end)
        if (!refill_input(state))
            return false;
    return true;
}

// Once the file is used up the readers yield 0 and stay put; their callers
// notice error_flag at their next check.
uint8_t read_byte(DecoderState& state)
{
    if (!input_available(state))
        return 0;
    uint8_t byte = *state.input_pos++;
    if (state.input_pos == state.input_end)
        refill_input(state);
    return byte;
}

uint16_t read_word(DecoderState& state)
{
    uint16_t high = read_byte(state);
    return static_cast<uint16_t>(high << 8 | read_byte(state));
}

void read_nibbles(DecoderState& state, uint8_t& high, uint8_t& low)
{
    uint8_t byte = read_byte(state);
    high = byte >> 4;
    low = byte & 0x0F;
}

// Takes one byte for the marker search, refilling first when the buffer is
// used up; false at the end of the file or after a stop request.
static bool take_byte(DecoderState& state, uint8_t& byte)
{
    if (state.input_pos == state.input_end && !keep_responsive(state))
        return false;
    if (!input_available(state))
        return false;
    byte = *state.input_pos++;
    return true;
}

uint8_t next_marker(DecoderState& state)
{
    for (;;) {
        uint8_t byte = 0;
        do {
            if (!take_byte(state, byte))
                return NO_MARKER;
        } while (byte != MARKER_PREFIX);
        do {
            if (!take_byte(state, byte))
                return NO_MARKER;
        } while (byte == MARKER_PREFIX);
        // EOI as the file's last byte still counts as a marker, although the
        // refill has already reported the end of the file.
        if (state.input_pos == state.input_end && !refill_input(state) && byte != EOI)
            return NO_MARKER;
        if (byte != STUFFED_ZERO)
            return byte;
    }
}

bool keep_responsive(DecoderState& state)
{
    if (state.input_offset - state.idle_offset >= IDLE_HOOK_BYTES) {
        state.idle_offset += IDLE_HOOK_BYTES;
        call_idle_hook(state);
    }
    return !state.stop_requested;
}
