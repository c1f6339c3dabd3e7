// A whole decode through libjpeg: the file read from its start into
// quantised coefficients (jpeg_read_coefficients), refused when no layout
// of the output draws its kind, and drawn into the decoder's record by the
// decoder's own code: lay_out_frame, prepare_block, the inverse transforms
// and the MCU output routines.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "kinds/replayable_input.h"

// libjpeg keeps every coefficient of a frame it reads whole: frames whose
// coefficients would take more are refused before they are read (4000 x
// 3000 at 4:2:0 takes 36 MB; the bound allows about 170 MP at 4:2:0, 85 MP
// at 4:4:4). libjpeg's own memory is limited to this and 64 MiB more.
constexpr uint64_t COEFFICIENT_LIMIT = uint64_t{512} << 20;
constexpr long LIBJPEG_MEMORY_LIMIT = (512L + 64L) << 20;

// Progressive files of more scans are refused: each scan is a pass over the
// coefficients of its components, and real files have about ten.
constexpr int SCAN_LIMIT = 1000;

// Decodes `input`, which is the request's input from its start.
DecodeResult decode_through_libjpeg(DecoderState& state, const DecodeRequest& request,
                                    const SecondReading& input);

// decode_through_libjpeg on the request's input as it stands (its path, or
// its stream from where it is): what a file refused for its kind is shown
// by, and for a baseline file the bytes that load_jpeg gives.
DecodeResult load_jpeg_through_libjpeg(DecoderState* state, const DecodeRequest& request);
