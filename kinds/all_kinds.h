// The kinds layer, over decoder/: every JPEG that libjpeg reads (progressive,
// extended, arithmetic-coded, separate scans, other samplings), its quantised
// coefficients drawn by the decoder's own dequantisation, inverse transforms,
// colour conversion and dither. Only this layer links libjpeg.
#pragma once

#include "decoder/decoder.h"

// Whether this build has the libjpeg path (CMake's ORVANE_ALL_KINDS).
bool all_kinds_available();

// load_jpeg, always first. With `all_kinds`, a file whose kind it refuses
// (another frame type, a component count or a sampling its output cannot
// draw) is read again from its start through libjpeg, whose verdict then
// stands; damage found by load_jpeg stands as it is. Without `all_kinds`, a
// refusal that the mode would lift says so in its hint.
DecodeResult load_jpeg_of_any_kind(DecoderState* state, const DecodeRequest& request,
                                   bool all_kinds);
