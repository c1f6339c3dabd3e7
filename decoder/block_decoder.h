// Entropy decoding, dequantisation and transform of one 8x8 block.
#pragma once

#include "decoder/decoder_state.h"

uint8_t next_bit(DecoderState& state);
uint8_t decode_huffman(DecoderState& state, const HuffmanTable& table);
uint16_t receive_bits(DecoderState& state, uint8_t count);
int16_t extend(uint16_t value, uint8_t size);
void decode_block(DecoderState& state, uint8_t component, uint8_t scan_index);
