// The standard colour index table as arithmetic, for code that cannot look
// the table up (the vector kernels): each channel's level is the high half of
// a 16-bit product or a shift, and the index is 40 r + 5 g + b = 5 (8 r + g) + b.
#pragma once

#include <cstdint>

#include "image/colour_tables.h"

// red level (6 v) >> 8 = (v * 1536) >> 16, blue level (5 v) >> 8 =
// (v * 1280) >> 16, green level v >> 5, for channel values v of 0..255.
constexpr uint16_t RED_LEVEL_FACTOR = CUBE_RED_LEVELS * 256;
constexpr uint16_t BLUE_LEVEL_FACTOR = CUBE_BLUE_LEVELS * 256;
constexpr int GREEN_LEVEL_SHIFT = 5;

constexpr int red_level(int v)
{
    return (v * RED_LEVEL_FACTOR) >> 16;
}

constexpr int green_level(int v)
{
    return v >> GREEN_LEVEL_SHIFT;
}

constexpr int blue_level(int v)
{
    return (v * BLUE_LEVEL_FACTOR) >> 16;
}

constexpr int cube_index(int red, int green, int blue)
{
    return CUBE_BLUE_LEVELS * (CUBE_GREEN_LEVELS * red_level(red) + green_level(green)) +
           blue_level(blue);
}

// The levels of the rule are the table's, floor(levels * v / 256), for every
// channel value.
constexpr bool cube_levels_match_the_table()
{
    for (int v = 0; v < 256; ++v) {
        if (red_level(v) != CUBE_RED_LEVELS * v / 256 ||
            green_level(v) != CUBE_GREEN_LEVELS * v / 256 ||
            blue_level(v) != CUBE_BLUE_LEVELS * v / 256)
            return false;
    }
    return true;
}
static_assert(cube_levels_match_the_table());
