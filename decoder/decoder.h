// The decoder layer, over output/ and transform/: reads a baseline JPEG file
// into a packed DIB. This is its interface: a request in, a result out, over
// a record of the decoder's own that the caller keeps from decode to decode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "decoder/code_paths.h"
#include "decoder/decode_error.h"
#include "memory/memory.h"
#include "output/output_state.h"

// Called with the request's window after each 64 KiB of input that the
// decoder passes over outside the picture data (a marker search, a run of
// segments), so that a window stays answering.
using IdleHook = void (*)(ProgressWindow window);
// Asked with the request's window after each call of the progress or the
// idle hook: true ends the decode there, without a message.
using StopHook = bool (*)(ProgressWindow window);

struct DecodeRequest {
    // The input: the file at `path`, opened by the decoder (only a regular
    // file: a FIFO or a device could hold the caller for ever), or, when
    // `path` is null, `stream`, open for reading (a pipe as well), which
    // stays open. Neither is reported as a file that cannot be opened. A
    // stream with a descriptor is read through it, taking a pipe's bytes as
    // they arrive, so none may have been read into the stream's own buffer.
    const char* path = nullptr;
    FILE* stream = nullptr;
    const char* name = "";  // names the input in messages
    bool gray_only = false;
    SizeMode size_mode = SIZE_AUTO;
    CodePaths paths;  // every stage's reference code unless the caller chooses
    // Handed back to the hooks, never looked at by the decoder.
    ProgressWindow window = nullptr;
    ProgressHook show_progress = nullptr;  // after every MCU row but the last
    IdleHook idle = nullptr;
    StopHook stop = nullptr;
};

struct DecodeResult {
    // The picture, whose global block then belongs to the caller; null after
    // a failure or a stop.
    GlobalHandle dib = nullptr;
    bool stopped = false;  // the stop hook ended the decode
    // A failure: its kind, the message as the decoder words it (closing
    // newline included), and a line of plain words on a refused kind of file
    // (empty when there is none). NONE and empty after a success or a stop.
    DecodeError error = DecodeError::NONE;
    std::string message;
    std::string hint;
    // The frame as its header gave it, once a frame header was read (0 and
    // IMAGE_UNDECIDED before that).
    uint16_t frame_width = 0;
    uint16_t frame_height = 0;
    ImageType image_type = IMAGE_UNDECIDED;
    // The picture as drawn: its size in pixels and SIZE_FULL or SIZE_HALF.
    uint16_t width = 0;
    uint16_t height = 0;
    SizeMode drawn_size = SIZE_FULL;
};

// The decoder's own record. Its tables and blocks carry over from one decode
// to the next, as a stream of JPEG files may rely on; it serves one decode at
// a time.
struct DecoderState;
struct DecoderStateDeleter {
    void operator()(DecoderState* state) const;
};
using OwnedDecoderState = std::unique_ptr<DecoderState, DecoderStateDeleter>;
// Null when memory runs out.
OwnedDecoderState make_decoder_state();

// A null `state` (make_decoder_state found no memory) fails as out of memory.
DecodeResult load_jpeg(DecoderState* state, const DecodeRequest& request);

// Writes a failed decode's message to `out` as "PROGRAM: MESSAGE", without
// its closing newline and with control characters escaped, then the hint, if
// any, as "PROGRAM: hint: HINT".
void print_decode_failure(FILE* out, const char* program, const DecodeResult& result);
