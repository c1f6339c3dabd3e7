// Building Huffman decoding tables from their counts and symbols.
#pragma once

#include "decoder/decoder_state.h"

// True when the table was built; otherwise it is left without codes, as
// forget_huffman_codes leaves it.
bool build_huffman_table(DecoderState& state, uint8_t id, uint16_t total);

// Leaves the table without symbols to decode until its next successful build.
void forget_huffman_codes(HuffmanTable& table);
