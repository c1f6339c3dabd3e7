// The decoder's reporters: each sets error_flag and error_kind and formats
// the whole message into error_text, replacing any earlier report.
#pragma once

#include "decoder/decoder_state.h"

void report_rst_mismatch(DecoderState& state, uint8_t got, uint8_t expected);
void report_misplaced_marker(DecoderState& state, uint8_t code);
void report_not_jpeg(DecoderState& state);
void report_cannot_open(DecoderState& state);
void report_unexpected_eof(DecoderState& state);
void report_out_of_memory(DecoderState& state);
void report_bad_video_format(DecoderState& state);
void report_bad_scan_component(DecoderState& state);
void report_bad_table(DecoderState& state);

// The printf format of a kind's message; out of memory's takes no arguments.
const char* error_format(DecodeError kind);
