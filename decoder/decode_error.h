// What made a decode fail: one value per message format, so that callers can
// tell the failures apart without reading the text.
#pragma once

#include <cstdint>

enum class DecodeError : uint8_t {
    NONE,                // no report, or the text was cleared by a stop
    RST_MISMATCH,        // a restart marker out of sequence
    MISPLACED_MARKER,    // a marker where the stream has no place for it
    NOT_JPEG,            // no SOI first, or no frame before EOI
    CANNOT_OPEN,         // the file cannot be opened
    UNEXPECTED_EOF,      // the file ends before the picture does
    OUT_OF_MEMORY,       // an allocation failed
    BAD_VIDEO_FORMAT,    // a frame the decoder cannot lay out
    BAD_SCAN_COMPONENT,  // a scan component the decoder cannot serve
    BAD_TABLE,           // a table segment that defines no usable table
    // Reported by the libjpeg path of kinds/ alone, each with a detail of its own.
    UNSUPPORTED_KIND,  // a kind of JPEG that no mode shows
    DAMAGED_DATA,      // libjpeg found the file damaged or cut short
};
