// Parsers of the marker segments outside the entropy-coded data. Each starts
// just behind its marker code and gives true for success.
#pragma once

#include "decoder/decoder_state.h"

bool parse_frame_header(DecoderState& state);
// The second half of the frame header's work, for a frame whose size and
// component entries are in the state, from a header or elsewhere: the block
// counts, the image type, the block grid and the MCU count, the MCU buffer,
// the plan of the frame's scans and the image set-up. Refuses a layout the
// output cannot draw as the frame header does.
bool lay_out_frame(DecoderState& state);
// The layout that the output draws for the frame's components and sampling
// factors, or IMAGE_UNDECIDED for one it cannot draw.
ImageType image_type_of(const DecoderState& state);
bool parse_scan_header(DecoderState& state);
bool parse_restart_interval(DecoderState& state);
bool parse_quant_tables(DecoderState& state);
bool parse_huffman_tables(DecoderState& state);
bool skip_comment(DecoderState& state);
bool skip_app_segment(DecoderState& state);
