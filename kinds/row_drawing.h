// The drawing of a frame's MCU rows from libjpeg's coefficients, once they
// are all read: one row after another on the calling thread, the reference,
// or the rows taken in turn by several threads. Each thread draws a row from
// the cursor at which the rows before it leave the output, through its own
// copy of the output and its own MCU buffer; rows touch separate pixels and
// the ordered dither depends on the pixel alone, so that the picture is the
// one of the rows drawn in order.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "kinds/coefficient_output.h"

struct RowDrawing {
    const DecoderState* state;  // laid out by lay_out_frame, its DIB locked
    DrawnLayout layout;
    CoefficientPlanes planes;
    // Called on the calling thread after each row drawn, unless the picture
    // is done, with the count of rows drawn so far, each count once and in
    // order; false ends the drawing.
    bool (*after_row)(void* context, uint32_t rows_done);
    void* context;
};

// The threads that the drawing of the state's picture takes: one for the
// reference loop, and for pictures below a megapixel unless the paths ask
// for threads whatever the picture's size.
unsigned drawing_threads(const DecoderState& state);

// Draws every MCU row of the frame, or those up to the one that sets
// image_done, into the DIB at the cursor of `output`, on `threads` threads
// (in order on the calling thread for one, or where the threads' memory or
// the threads themselves cannot be had), and leaves `output` as the rows
// drawn in order leave it. False when after_row ended the drawing.
bool draw_rows(const RowDrawing& drawing, OutputState& output, unsigned threads);
