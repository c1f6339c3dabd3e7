// Parsers of the marker segments outside the entropy-coded data. Each starts
// just behind its marker code; 0 means success.
#pragma once

#include "decoder/decoder_state.h"

int16_t parse_frame_header(DecoderState& state);
int16_t parse_scan_header(DecoderState& state);
int16_t parse_restart_interval(DecoderState& state);
int16_t parse_quant_tables(DecoderState& state);
int16_t parse_huffman_tables(DecoderState& state);
int16_t skip_comment(DecoderState& state);
int16_t skip_app_segment(DecoderState& state);
