// Entropy decoding, dequantisation and transform of one 8x8 block.
#pragma once

#include "decoder/decoder_state.h"

void decode_block(DecoderState& state, uint8_t component, uint8_t scan_index);

// The bit-serial readers, one bit at a time from the input buffer: the
// reference that decode_block's faster reading through a bit window follows.
uint8_t decode_huffman(DecoderState& state, const HuffmanTable& table);
uint16_t receive_bits(DecoderState& state, uint8_t count);
