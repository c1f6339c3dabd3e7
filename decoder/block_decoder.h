// Entropy decoding, dequantisation and transform of one 8x8 block.
#pragma once

#include <cstddef>

#include "decoder/decoder_state.h"

// Decodes the next block into block_pos and moves block_pos on by one block:
// samples, or the quantised coefficients of a component not shown.
void decode_block(DecoderState& state, uint8_t component, uint8_t scan_index);

// decode_block in two steps, so that the transforms can run over many blocks
// at once. The first leaves the block as the inverse transform takes it
// (dequantised; at half size the 4 x 4 corner shifted) and tells whether the
// transform is still due; when it is not, the block is already what
// decode_block makes of it (a flat block, or a component not shown). The
// second is that transform: idct_8x8, or idct_4x4_reduced at half size.
bool decode_block_coefficients(DecoderState& state, uint8_t component, uint8_t scan_index);
void transform_block(const DecoderState& state, int16_t* block);

// The tail of decode_block_coefficients, for a block of quantised
// coefficients in natural order from any entropy decoder: dequantises it
// with the component's table for the output size (or leaves it as it is for
// a component not shown) and tells whether the transform is still due.
// `any_ac` tells whether any AC coefficient is set; without one the block is
// made flat at once.
bool prepare_block(const DecoderState& state, uint8_t component, int16_t* block, bool any_ac);
// transform_block on each of `count` blocks, in one batch through the
// frame's transform kernels.
void transform_blocks(const DecoderState& state, int16_t* const* blocks, size_t count);

// The two forms of decode_block_coefficients: every bit through the
// bit-serial readers below, and the fast one through a bit window and the
// tables' combined lookups. They give the same block and result and leave
// the same state on every input; the fast one runs where paths.fast_entropy
// asks for it.
bool decode_block_coefficients_reference(DecoderState& state, uint8_t component,
                                         uint8_t scan_index);
bool decode_block_coefficients_fast(DecoderState& state, uint8_t component, uint8_t scan_index);

// The blocks of one MCU of the scan from block_pos on, as
// decode_block_coefficients_reference decodes them one after another; the
// blocks whose transform is still due are listed in `due` (room for every
// block of the MCU), and their count returned.
size_t decode_mcu_coefficients_reference(DecoderState& state, int16_t** due);

// What decode_mcu_run_coefficients did: the MCUs decoded without failure,
// and how many blocks of theirs are listed as due.
struct McuRun {
    uint32_t mcus;
    size_t due;
};

// decode_mcu_coefficients_reference on up to `count` MCUs, one after another
// from block_pos, stopping after an MCU at whose end error_flag is set: that
// MCU's blocks are decoded (block_pos is past them) but neither it nor its
// blocks are counted. `due` has room for every block of the run. The fast
// form reads the whole run through one bit window.
McuRun decode_mcu_run_coefficients(DecoderState& state, uint32_t count, int16_t** due);
McuRun decode_mcu_run_coefficients_reference(DecoderState& state, uint32_t count, int16_t** due);
McuRun decode_mcu_run_coefficients_fast(DecoderState& state, uint32_t count, int16_t** due);
// decode_mcu_run_coefficients for the reader and the DC predictors alone:
// what the blocks held is not kept, and block_pos and `due` are room for
// the decode, left as they fall. The fast form keeps no block and writes
// only block_pos's block.
McuRun drop_mcu_run(DecoderState& state, uint32_t count, int16_t** due);
McuRun drop_mcu_run_fast(DecoderState& state, uint32_t count);

// DECODE and RECEIVE of T.81 F.2.2, reading one bit at a time from the input
// buffer: the reference that the fast form's reading through a bit window
// must follow exactly, and the tests hold it to.
uint8_t decode_huffman(DecoderState& state, const HuffmanTable& table);
uint16_t receive_bits(DecoderState& state, uint8_t count);

// EXTEND of T.81 Figure F.12. Sizes above 15 occur only in damaged DC data;
// they keep the received bits as they are.
inline int16_t extend(uint16_t value, uint8_t size)
{
    if (size == 0 || size > 15)
        return static_cast<int16_t>(value);
    if (value < (1u << (size - 1)))
        return static_cast<int16_t>(value - ((1 << size) - 1));
    return static_cast<int16_t>(value);
}
