// Plain words on what kind of file a refused decode met, for a line of its
// own beside the decoder's message.
#pragma once

#include <cstddef>

#include "decoder/decoder_state.h"

// After a failed decode: when the file was refused for a kind of JPEG that
// the decoder does not take (another frame type, a component count other
// than 1 and 3, a sampling the output cannot draw), writes a sentence such as
// "this is a progressive JPEG; only baseline JPEG files are shown" into
// `text` (cut to `size`; null with a size of 0 writes nothing) and returns
// true; otherwise false.
bool refusal_hint(const DecoderState& state, char* text, size_t size);

// Whether the decode just failed refused the file for its kind, as above.
bool refused_for_kind(const DecoderState& state);

// The kind of frame of a SOFn code, such as "a progressive JPEG"; null for
// SOF0 and for codes that start no frame.
const char* frame_kind_name(uint8_t marker);
