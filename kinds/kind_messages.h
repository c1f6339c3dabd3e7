// The details of the libjpeg path's refusals and failures, in one table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/decode_error.h"

enum class KindMessage : uint8_t {
    PRECISION,            // %d: the sample precision
    FRAME_KIND,           // %s: the kind of frame, "a lossless JPEG"
    COMPONENT_COUNT,      // %d: the components of the frame
    CMYK,                 // no arguments
    YCCK,                 // no arguments
    CHROMA_SAMPLING,      // %dx%d three times: the sampling factors in lowest terms
    QUANT_STEP,           // %u: the step
    TOO_LARGE,            // %llu, %llu: MiB the coefficients would take, MiB allowed
    TOO_MANY_SCANS,       // %d: the scans allowed
    REPLAY_TOO_LONG,      // %llu: MiB that a pipe may send before its frame
    COMPONENT_UNSCANNED,  // %d: the component's number, from 1
    LIBJPEG_ERROR,        // %s: libjpeg's own words
};

// The failure a message reports (UNSUPPORTED_KIND or DAMAGED_DATA) and its
// printf format.
DecodeError kind_message_error(KindMessage message);
const char* kind_message_format(KindMessage message);
