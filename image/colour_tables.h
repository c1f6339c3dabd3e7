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

// The colour index table: a blue, a green and a red part of 256 entries
// each, indexed by a channel value, whose three entries for a pixel add up
// to its cube index.
constexpr int COLOUR_INDEX_BLUE_PART = 0;
constexpr int COLOUR_INDEX_GREEN_PART = 256;
constexpr int COLOUR_INDEX_RED_PART = 512;
constexpr int COLOUR_INDEX_TABLE_SIZE = 768;

// Fills the table's three parts for the standard cube.
void fill_colour_index_table(uint16_t* table);
