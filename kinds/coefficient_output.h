// Draws quantised coefficients, as libjpeg keeps them, through the decoder's
// own block preparation, inverse transforms and MCU output routines.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "kinds/drawn_layout.h"

// One block of quantised coefficients in natural order (libjpeg's JBLOCK).
using CoefficientBlock = int16_t[BLOCK_VALUES];

// The coefficient rows that one row of drawn MCUs takes from.
struct CoefficientRows {
    const CoefficientBlock* luma[2];    // one per luma block row of the drawn MCU
    const CoefficientBlock* chroma[2];  // Cb and Cr, null for gray
    uint32_t luma_blocks;               // blocks in a luma row
    uint32_t chroma_blocks;             // blocks in a chroma row
    uint8_t chroma_part_down;  // which of the chroma block's repeat_down parts this row shows
};

// Every block row of a frame's components as libjpeg keeps them (each
// component's block grid rounded up to whole MCUs of its own sampling): the
// first for luma or gray, then Cb and Cr.
struct CoefficientPlanes {
    const CoefficientBlock* const* rows[3];
    uint32_t row_count[3];
    uint32_t row_blocks[3];  // blocks in each row
};

// The rows that drawn MCU row `m` takes from: the frame's last rows stand
// for the rows of drawn MCUs beyond them.
CoefficientRows mcu_row_coefficients(const CoefficientPlanes& planes, const DrawnLayout& layout,
                                     uint32_t m);

// Draws one row of the frame's MCUs, laid out by lay_out_frame for
// layout.image_type, at the cursor of `output`, a copy of the state's output
// or the state's own, through output.mcu_buffer; stops once image_done is
// set. Reads nothing else of `state` that a drawing changes, so that several
// threads may draw separate rows at once.
void draw_mcu_row(const DecoderState& state, OutputState& output, const DrawnLayout& layout,
                  const CoefficientRows& rows);
