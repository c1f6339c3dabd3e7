// Buffered file input, byte readers and the marker search. The routines with
// a success result give true for success.
#pragma once

#include "decoder/decoder_state.h"

// The bytes that `file` holds now, up to `room` of them: at least one, or
// none at the end of the file. Its descriptor is read, as stdio would wait
// for all of `room`; a stream without one (in memory) is read through stdio.
// A read error counts as the end of the file.
size_t read_available(FILE* file, uint8_t* to, size_t room);

bool alloc_input_buffer(DecoderState& state);
void start_input(DecoderState& state);
bool refill_input(DecoderState& state);
// Reads until the buffer's current fill is whole or the file has ended, as
// the reading ahead of a scan's data needs; true when the file ends in it.
// The reader still learns of the end by reading, as without it.
bool complete_fill(DecoderState& state);
bool input_available(DecoderState& state);
uint8_t read_byte(DecoderState& state);
uint16_t read_word(DecoderState& state);
void read_nibbles(DecoderState& state, uint8_t& high, uint8_t& low);
uint8_t next_marker(DecoderState& state);

// The bytes searched for a file's first marker: a short prefix of something
// else still opens, an endless stream without a marker (/dev/zero) does not.
constexpr uint64_t FIRST_MARKER_SEARCH_BYTES = 1 << 20;

// next_marker for the start of a file, giving NO_MARKER without a report
// once FIRST_MARKER_SEARCH_BYTES have been taken without a whole marker.
uint8_t first_marker(DecoderState& state);

// Runs the idle hook when IDLE_HOOK_BYTES have been read since it last ran.
// False when a stop has been asked for: the caller then fails.
bool keep_responsive(DecoderState& state);
