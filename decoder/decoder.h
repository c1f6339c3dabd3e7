// The decoder layer, over output/ and transform/: reads a baseline JPEG file
// and hands each decoded MCU to the output. This is its entry point.
#pragma once

#include <cstdio>

#include "decoder/decoder_state.h"

// Decodes the baseline JPEG file at `file_name` into a packed DIB. Returns
// the handle of its global block, which then belongs to the caller, or
// nullptr after a failure, whose message is in state.error_text and whose
// kind is in state.error_kind. Only a regular file is opened: a FIFO or a
// device could hold the caller for ever.
GlobalHandle load_jpeg(DecoderState& state, ProgressWindow window, const char* file_name,
                       bool gray_only, SizeMode size_mode);

// The same decode from `file`, open for reading (a pipe as well), which stays
// open; `file_name` names it in the messages. A null `file` is reported as a
// file that cannot be opened.
GlobalHandle load_jpeg_stream(DecoderState& state, ProgressWindow window, FILE* file,
                              const char* file_name, bool gray_only, SizeMode size_mode);

// Asks a decode under way to end at its next MCU. Meant for the progress
// hook (a window closed during a decode); load_jpeg then fails with an empty
// error_text, error_kind NONE and stop_requested still set.
void request_decode_stop(DecoderState& state);
