// Conversion of one YCbCr sample with its dither offsets to an index into the
// colour cube, through colour_index_table.
//
// The arithmetic is fixed point in 1/64 units. It is carried out in 32 bits so
// that samples anywhere in the int16 range convert without overflow; for
// samples in the nominal range (-128..127) every intermediate value lies
// within -16089..32296, so the result is exactly that of 16-bit arithmetic.
#pragma once

#include <algorithm>
#include <cstdint>

#include "output/dither_tables.h"
#include "output/output_state.h"

// The chroma weights in 1/64 units: the JFIF coefficients times 64, 90 for
// 1.402, 46 for 0.71414 and 113 for 1.772. For 0.34414 (22.03 times 64) the
// weight is 21: the output's colours are defined with that value.
constexpr int16_t CR_TO_RED = 90;
constexpr int16_t CB_TO_GREEN = -21;
constexpr int16_t CR_TO_GREEN = -46;
constexpr int16_t CB_TO_BLUE = 113;

// The chroma contributions of one chroma sample to red, green and blue.
struct ChromaTerms {
    int32_t red;
    int32_t green;
    int32_t blue;
};

inline ChromaTerms chroma_terms(int16_t cb, int16_t cr)
{
    return {CR_TO_RED * cr, CB_TO_GREEN * cb + CR_TO_GREEN * cr, CB_TO_BLUE * cb};
}

// The luma in 1/64 units with the level shift applied: (Y + 128) * 64.
inline int32_t luma_term(int16_t y)
{
    return (y + 128) * 64;
}

// Back to channel units (>> rounds towards minus infinity; no rounding term,
// the dither offset is the only addend), limited to 0..255.
inline int32_t channel_value(int32_t sum)
{
    return std::clamp(sum >> 6, 0, 255);
}

inline uint16_t colour_index(const uint16_t* colour_index_table, int32_t luma, ChromaTerms chroma,
                             int16_t dr, int16_t dg, int16_t db)
{
    const int32_t red = channel_value(luma + chroma.red + dr);
    const int32_t green = channel_value(luma + chroma.green + dg);
    const int32_t blue = channel_value(luma + chroma.blue + db);
    return static_cast<uint16_t>(colour_index_table[COLOUR_INDEX_RED_PART + red] +
                                 colour_index_table[COLOUR_INDEX_GREEN_PART + green] +
                                 colour_index_table[COLOUR_INDEX_BLUE_PART + blue]);
}

// Cube index (0..239 with the standard table) of a pixel: samples centred on
// zero, dr/dg/db its cell of the dither table.
inline uint16_t ycc_to_colour_index(const OutputState& state, int16_t y, int16_t cb, int16_t cr,
                                    int16_t dr, int16_t dg, int16_t db)
{
    return colour_index(state.colour_index_table, luma_term(y), chroma_terms(cb, cr), dr, dg, db);
}
