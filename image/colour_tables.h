// The two fixed colour tables of the DIB and the lookup that maps dithered
// channel values to colour cube indices.
#pragma once

#include <cstdint>

// Levels of the colour cube: 6 of red, 8 of green, 5 of blue.
constexpr int CUBE_RED_LEVELS = 6;
constexpr int CUBE_GREEN_LEVELS = 8;
constexpr int CUBE_BLUE_LEVELS = 5;
constexpr int CUBE_SIZE = CUBE_RED_LEVELS * CUBE_GREEN_LEVELS * CUBE_BLUE_LEVELS;

// Write all 256 RGBQUAD entries at `table`: the 240-colour cube, or the
// 128-level gray ramp written twice; entries that no pixel uses are zeros.
void write_colour_cube(uint8_t* table);
void write_gray_ramp(uint8_t* table);

// Fills the blue, green and red parts (256 entries each, in that order) whose
// sum for a pixel's three channel values is its cube index.
void fill_colour_index_table(uint16_t* table);
