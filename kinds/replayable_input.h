// An input that is read twice: by the decoder first and then, when it
// refuses the file's kind, by libjpeg from the start again. A file is sought
// back to where it started; a pipe's bytes are kept as the decoder reads
// them, up to REPLAY_LIMIT, and libjpeg reads those and then the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <vector>

#include "decoder/decoder.h"

// The most that a pipe may send before the decoder refuses its kind. The
// decoder refuses a kind at its frame header, so only the segments before
// it are kept for the second reading, or the whole of a file it takes.
constexpr size_t REPLAY_LIMIT = size_t{64} << 20;

struct ReplayableInput {
    FILE* opened = nullptr;    // the file of the request's path, opened here
    FILE* source = nullptr;    // the file or stream read
    off_t start = -1;          // where a seekable source started; -1 for a pipe
    FILE* recorder = nullptr;  // the decoder's view of a pipe, keeping what it reads
    std::vector<uint8_t> kept;
    bool kept_whole = true;  // nothing read was left out of `kept`
};

// What libjpeg reads: `replay` first, then the rest of `stream`.
struct SecondReading {
    FILE* stream = nullptr;
    const uint8_t* replay = nullptr;
    size_t replay_size = 0;
};

// Takes the request's input; the stream for the decoder's reading, or null
// when the request's path is not a regular file that can be read.
FILE* start_replayable_input(const DecodeRequest& request, ReplayableInput& input);
// The input again from its start; false when a pipe sent more than
// REPLAY_LIMIT before its frame.
bool replay_input(ReplayableInput& input, SecondReading& reading);
void close_replayable_input(ReplayableInput& input);
