// Entropy decoding, dequantisation and transform of one 8x8 block.
#pragma once

#include "decoder/decoder_state.h"

void decode_block(DecoderState& state, uint8_t component, uint8_t scan_index);

// DECODE, RECEIVE and EXTEND of T.81 F.2.2, reading one bit at a time from
// the input buffer: the reference that decode_block's reading through a bit
// window must follow exactly, and the tests hold it to.
uint8_t decode_huffman(DecoderState& state, const HuffmanTable& table);
uint16_t receive_bits(DecoderState& state, uint8_t count);
int16_t extend(uint16_t value, uint8_t size);
