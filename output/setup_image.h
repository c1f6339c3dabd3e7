// The image set-up of a frame: output geometry, cursor and the DIB.
#pragma once

#include <cstdint>

#include "output/output_state.h"

// What the frame header fixed: the frame size in samples, its 8 x 8 block
// grid (rounded up to whole MCUs) and its image type.
struct FrameLayout {
    uint16_t width;
    uint16_t height;
    uint16_t block_cols;
    uint16_t block_rows;
    ImageType image_type;
};

// Resolves `size_mode` (SIZE_AUTO becomes full or half size, any other
// request for half size SIZE_HALF), sets the output geometry and the cursor,
// and creates the DIB with its colour table (and, for colour output,
// colour_index_table). False when the DIB cannot be allocated; the caller
// reports that.
bool setup_image(OutputState& output, const FrameLayout& frame, SizeMode& size_mode);
