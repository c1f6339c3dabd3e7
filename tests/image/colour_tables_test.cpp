#include <gtest/gtest.h>

#include <vector>

#include "image/colour_tables.h"

namespace {

struct Rgb {
    int red;
    int green;
    int blue;
};

Rgb entry(const std::vector<uint8_t>& table, int index)
{
    const uint8_t* quad = &table[4 * index];
    EXPECT_EQ(quad[3], 0) << "reserved byte of entry " << index;
    return {quad[2], quad[1], quad[0]};
}

std::vector<uint8_t> scribbled_table()
{
    return std::vector<uint8_t>(1024, 0xA5);
}

TEST(ColourCube, NamedEntries)
{
    auto table = scribbled_table();
    write_colour_cube(table.data());
    const struct {
        int index;
        Rgb rgb;
    } cases[] = {{0, {21, 16, 26}}, {239, {235, 240, 230}}, {142, {149, 144, 128}},
                 {1, {21, 16, 77}}, {5, {21, 48, 26}},      {40, {64, 16, 26}}};
    for (const auto& c : cases) {
        Rgb got = entry(table, c.index);
        EXPECT_EQ(got.red, c.rgb.red) << c.index;
        EXPECT_EQ(got.green, c.rgb.green) << c.index;
        EXPECT_EQ(got.blue, c.rgb.blue) << c.index;
    }
}

TEST(ColourCube, EveryLevelAlongEachAxis)
{
    auto table = scribbled_table();
    write_colour_cube(table.data());
    const int red[] = {21, 64, 107, 149, 192, 235};
    const int green[] = {16, 48, 80, 112, 144, 176, 208, 240};
    const int blue[] = {26, 77, 128, 179, 230};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(entry(table, 40 * r + 5 * 7 + 4).red, red[r]) << r;
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ(entry(table, 40 * 5 + 5 * g).green, green[g]) << g;
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(entry(table, 40 * 2 + 5 * 3 + b).blue, blue[b]) << b;
}

TEST(ColourCube, UnusedEntriesAreZero)
{
    auto table = scribbled_table();
    write_colour_cube(table.data());
    for (size_t i = 240 * 4; i < table.size(); ++i)
        ASSERT_EQ(table[i], 0) << "byte " << i;
}

TEST(GrayRamp, IndexVShowsGray2VAndRepeats)
{
    auto table = scribbled_table();
    write_gray_ramp(table.data());
    for (int v = 0; v < 128; ++v) {
        Rgb got = entry(table, v);
        EXPECT_EQ(got.red, 2 * v);
        EXPECT_EQ(got.green, 2 * v);
        EXPECT_EQ(got.blue, 2 * v);
    }
    EXPECT_EQ(entry(table, 128).red, 0);
    EXPECT_EQ(entry(table, 129).green, 2);
    EXPECT_EQ(entry(table, 254).blue, 252);
    EXPECT_EQ(entry(table, 255).red, 0);
    EXPECT_EQ(entry(table, 255).green, 0);
    EXPECT_EQ(entry(table, 255).blue, 0);
}

TEST(ColourIndexTable, ChannelValuesFallIntoTheirLevels)
{
    std::vector<uint16_t> table(COLOUR_INDEX_TABLE_SIZE, 0xFFFF);
    fill_colour_index_table(table.data());
    const uint16_t* blue = &table[COLOUR_INDEX_BLUE_PART];
    const uint16_t* green = &table[COLOUR_INDEX_GREEN_PART];
    const uint16_t* red = &table[COLOUR_INDEX_RED_PART];
    EXPECT_EQ(red[0] + green[0] + blue[0], 0);
    EXPECT_EQ(red[255], 200);
    EXPECT_EQ(green[255], 35);
    EXPECT_EQ(blue[255], 4);

    // (value, part) at the edges of each level.
    const struct {
        int value;
        uint16_t part;
    } red_cases[] = {{42, 0},    {43, 40},   {85, 40},   {86, 80},   {127, 80},
                     {128, 120}, {170, 120}, {171, 160}, {213, 160}, {214, 200}},
      green_cases[] = {{31, 0}, {32, 5}, {63, 5}, {64, 10}, {223, 30}, {224, 35}},
      blue_cases[] = {{51, 0}, {52, 1}, {102, 1}, {103, 2}, {153, 2}, {154, 3}, {204, 3}, {205, 4}};
    for (const auto& c : red_cases)
        EXPECT_EQ(red[c.value], c.part) << "red " << c.value;
    for (const auto& c : green_cases)
        EXPECT_EQ(green[c.value], c.part) << "green " << c.value;
    for (const auto& c : blue_cases)
        EXPECT_EQ(blue[c.value], c.part) << "blue " << c.value;
}

}  // namespace
