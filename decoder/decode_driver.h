// Control flow of a decode: stream, frame and scan levels, restart intervals
// and MCUs, behind load_jpeg.
#pragma once

#include <cstdio>

#include "decoder/decoder_state.h"
#include "output/pixel_output.h"

// Starts the entropy decoding of a restart interval: the bit reader at the
// first bit of the current byte, the DC predictors at 0.
void reset_predictors(DecoderState& state);
// The MCU output routine for the frame's image type and output size.
StoreMcu store_routine(const DecoderState& state);
// The file of a request's path, opened without waiting for a FIFO's writer
// and then only when it is a regular file; null otherwise.
FILE* open_regular_file(const char* file_name);
