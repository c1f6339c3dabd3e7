#include "decoder/input_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoder/decode_hooks.h"
#include "decoder/error_report.h"
#include "decoder/marker_codes.h"

// The buffer takes the file in fills of INPUT_BUFFER_SIZE bytes, a short one
// only at the end of the file. A fill is taken as its bytes arrive: the
// buffer holds the part of it that a read gave so far, up to input_end, and
// a reader that reaches input_end before the fill is complete waits for more
// of it there. So a pipe's picture is decoded as soon as its bytes are in,
// and a fill ends, and the end of the file is reported, where whole fills
// would end it.

size_t read_available(FILE* file, uint8_t* to, size_t room)
{
    int fd = fileno(file);
    if (fd < 0)
        return std::fread(to, 1, room, file);
    for (;;) {
        ssize_t count = read(fd, to, room);
        if (count >= 0)
            return static_cast<size_t>(count);
        if (errno == EINTR)
            continue;
        pollfd readable = {fd, POLLIN, 0};
        if (errno != EAGAIN || poll(&readable, 1, -1) < 0)
            return 0;
    }
}

static bool fill_complete(const DecoderState& state)
{
    return state.input_end == state.input_buffer + INPUT_BUFFER_SIZE;
}

// Adds what has arrived of the current fill behind input_end: the bytes read
// ahead first, as the file would give them, then what the file holds now.
// Returns their count, 0 at the end of the file.
static size_t take_more(DecoderState& state)
{
    size_t room = static_cast<size_t>(state.input_buffer + INPUT_BUFFER_SIZE - state.input_end);
    size_t count = std::min<size_t>(room, static_cast<size_t>(state.ahead_end - state.ahead_pos));
    if (count > 0) {
        std::memcpy(state.input_end, state.ahead_pos, count);
        state.ahead_pos += count;
    } else {
        count = read_available(state.input_file, state.input_end, room);
    }
    state.input_offset += count;
    state.input_end += count;
    return count;
}

// take_more for the reader, which learns of the end of the file from it.
static void continue_fill(DecoderState& state)
{
    if (take_more(state) == 0)
        state.input_eof = true;
}

static void fill_input(DecoderState& state)
{
    state.input_end = state.input_buffer;
    continue_fill(state);
}

// Whether a refill would find bytes, or the end of the file, without
// waiting: always for a file; for a pipe, once its writer has sent more or
// closed it.
static bool input_ready(const DecoderState& state)
{
    int fd = fileno(state.input_file);
    struct stat info = {};
    if (state.input_eof || fd < 0 || (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)))
        return true;
    pollfd readable = {fd, POLLIN, 0};
    return poll(&readable, 1, 0) != 0;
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
    state.input_eof = false;
    state.ahead_pos = nullptr;
    state.ahead_end = nullptr;
    state.input_pos = state.input_buffer;
    fill_input(state);
}

bool complete_fill(DecoderState& state)
{
    if (state.input_eof)
        return true;
    while (!fill_complete(state))
        if (take_more(state) == 0)
            return true;
    return false;
}

bool refill_input(DecoderState& state)
{
    if (!state.input_eof && !fill_complete(state)) {
        continue_fill(state);
        if (!state.input_eof)
            return true;
    }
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
// used up; false at the end of the file, after a stop request, or when
// `left`, the bytes the search may still take, is used up.
static bool take_byte(DecoderState& state, uint8_t& byte, uint64_t& left)
{
    if (left == 0)
        return false;
    if (state.input_pos == state.input_end && !keep_responsive(state))
        return false;
    if (!input_available(state))
        return false;
    byte = *state.input_pos++;
    --left;
    return true;
}

static uint8_t find_marker(DecoderState& state, uint64_t left)
{
    for (;;) {
        uint8_t byte = 0;
        do {
            if (!take_byte(state, byte, left))
                return NO_MARKER;
        } while (byte != MARKER_PREFIX);
        do {
            if (!take_byte(state, byte, left))
                return NO_MARKER;
        } while (byte == MARKER_PREFIX);
        // EOI as the file's last byte still counts as a marker, although the
        // refill has already reported the end of the file. EOI ends the
        // decode: a pipe is not waited on for what follows it.
        if (state.input_pos == state.input_end && (byte != EOI || input_ready(state)) &&
            !refill_input(state) && byte != EOI)
            return NO_MARKER;
        if (byte != STUFFED_ZERO)
            return byte;
    }
}

uint8_t next_marker(DecoderState& state)
{
    return find_marker(state, UINT64_MAX);
}

uint8_t first_marker(DecoderState& state)
{
    return find_marker(state, FIRST_MARKER_SEARCH_BYTES);
}

bool keep_responsive(DecoderState& state)
{
    if (state.input_offset - state.idle_offset >= IDLE_HOOK_BYTES) {
        state.idle_offset += IDLE_HOOK_BYTES;
        call_idle_hook(state);
    }
    return !state.stop_requested;
}
