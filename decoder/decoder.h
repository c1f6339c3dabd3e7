// The decoder's entry point.
#pragma once

#include "decoder/decoder_state.h"

// Decodes the baseline JPEG file at `file_name` into a packed DIB. Returns
// the handle of its global block, which then belongs to the caller, or
// nullptr after a failure, whose message is in state.error_text and whose
// kind is in state.error_kind.
GlobalHandle load_jpeg(DecoderState& state, ProgressWindow window, const char* file_name,
                       bool gray_only, SizeMode size_mode);

// Asks a decode under way to end at its next MCU. Meant for the progress
// hook (a window closed during a decode); load_jpeg then fails with an empty
// error_text, error_kind NONE and stop_requested still set.
void request_decode_stop(DecoderState& state);
