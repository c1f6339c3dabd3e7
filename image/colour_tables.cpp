/*
 * Builds the two palettes for 8-bit pixels and the table that turns channel values into palette
 * indices. The cube is written with blue changing fastest and red slowest, and the index table
 * weights its parts in the same order, so the two must change together.
 */
#include "image/colour_tables.h"

#include <cstring>

namespace {

constexpr int RGBQUAD_SIZE = 4;
constexpr int TABLE_ENTRIES = 256;
constexpr int GRAY_LEVELS = 128;

// Level n of `count`: the centre of the n-th of `count` equal parts of 0..256,
// rounded, that is floor((n + 0.5) * 256 / count + 0.5) in integers.
constexpr uint8_t cube_level(int n, int count)
{
    // With 5 levels, n = 0 gives 261 / 10 = 26 and n = 4 gives 2309 / 10 = 230, so the end levels
    // stay inside 0 and 255.
    return static_cast<uint8_t>(((2 * n + 1) * 256 + count) / (2 * count));
}

void put_entry(uint8_t* table, int index, uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t* entry = table + index * RGBQUAD_SIZE;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

void clear_entries(uint8_t* table, int first)
{
    std::memset(table + first * RGBQUAD_SIZE, 0, (TABLE_ENTRIES - first) * RGBQUAD_SIZE);
}

}  // namespace

void write_colour_cube(uint8_t* table)
{
    int index = 0;
    for (int r = 0; r < CUBE_RED_LEVELS; ++r)
        for (int g = 0; g < CUBE_GREEN_LEVELS; ++g)
            for (int b = 0; b < CUBE_BLUE_LEVELS; ++b)
                put_entry(table, index++, cube_level(r, CUBE_RED_LEVELS),
                          cube_level(g, CUBE_GREEN_LEVELS), cube_level(b, CUBE_BLUE_LEVELS));
    clear_entries(table, CUBE_SIZE);
}

void write_gray_ramp(uint8_t* table)
{
    // Index v shows gray 2v; entries 128 to 254 repeat the ramp.
    for (int i = 0; i < TABLE_ENTRIES - 1; ++i) {
        auto gray = static_cast<uint8_t>(2 * (i % GRAY_LEVELS));
        put_entry(table, i, gray, gray, gray);
    }
    clear_entries(table, TABLE_ENTRIES - 1);
}

void fill_colour_index_table(uint16_t* table)
{
    uint16_t* blue = table + COLOUR_INDEX_BLUE_PART;
    uint16_t* green = table + COLOUR_INDEX_GREEN_PART;
    uint16_t* red = table + COLOUR_INDEX_RED_PART;
    constexpr int red_step = CUBE_GREEN_LEVELS * CUBE_BLUE_LEVELS;
    for (int v = 0; v < 256; ++v) {
        blue[v] = static_cast<uint16_t>(CUBE_BLUE_LEVELS * v / 256);
        // The division by 256 must come before the last multiplication, which weights a whole
        // level. For v = 100 in all three channels the parts are 1, 15 and 80, and their sum 96 is
        // red level 2, green 3, blue 1.
        green[v] = static_cast<uint16_t>(CUBE_GREEN_LEVELS * v / 256 * CUBE_BLUE_LEVELS);
        red[v] = static_cast<uint16_t>(CUBE_RED_LEVELS * v / 256 * red_step);
    }
}
