// Parsers of the marker segments outside the entropy-coded data. Each starts
// just behind its marker code and gives true for success.
#pragma once

#include "decoder/decoder_state.h"

bool parse_frame_header(DecoderState& state);
// The layout that the output draws for the frame's components and sampling
// factors, or IMAGE_UNDECIDED for one it cannot draw.
ImageType image_type_of(const DecoderState& state);
bool parse_scan_header(DecoderState& state);
bool parse_restart_interval(DecoderState& state);
bool parse_quant_tables(DecoderState& state);
bool parse_huffman_tables(DecoderState& state);
bool skip_comment(DecoderState& state);
bool skip_app_segment(DecoderState& state);
