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

// Draws one row of the frame's MCUs, laid out by lay_out_frame for
// layout.image_type, at the output cursor; stops once image_done is set.
void draw_mcu_row(DecoderState& state, const DrawnLayout& layout, const CoefficientRows& rows);
