// What the end-to-end tests need to judge a converted picture on their own:
// BMP and PNG readers, libjpeg's decode of the same file, an area-averaged colour
// comparison and a digest of whole files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Pixels top row first, left to right.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// Reads an 8-bit BMP of the form the converter writes, taking every pixel
// through its colour table. Adds a test failure and returns an empty picture
// when the file is not of that form.
Picture read_palette_bmp(const std::vector<uint8_t>& file);

// A picture as colour-table indices, top row first, with its table.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colours;
    std::vector<uint8_t> indices;
};

// The converter's 8-bit BMP as it stands in the file: its 256 colours and
// its indices. Adds a test failure and returns an empty picture when the
// file is not of that form.
IndexedPicture read_indexed_bmp(const std::vector<uint8_t>& file);

// An 8-bit palette PNG read by libpng: its palette and indices. Adds a test
// failure and returns an empty picture for any other PNG or a damaged one.
IndexedPicture read_indexed_png(const std::vector<uint8_t>& file);

// libjpeg's own decode (integer transform) at full or half scale; gray files
// and gray requests give equal red, green and blue.
Picture libjpeg_decode(const std::string& path, bool half, bool gray);

struct AreaDifference {
    double mean[3];   // per channel, over the areas compared
    double worst[3];  // per channel, the largest difference of one area
    int areas;        // areas compared
    bool whole;       // they are whole 8 x 8 areas
};

// Averages both pictures over 8 x 8 areas of output pixels and compares the
// averages. Only whole areas count, unless the picture has none, in which
// case the partial ones do.
AreaDifference compare_by_area(const Picture& ours, const Picture& reference);

// Empty when `ours` is as close to libjpeg's decode as the dither and the
// colour cube allow, else what is wrong: over whole areas at most 3 levels
// per channel on average (4 with fewer than 24 areas, where the dither does
// not average out as well) and 12 in any one area; in a picture too small
// for a whole area, at most one cube step per channel in each pixel.
std::string libjpeg_mismatch(const Picture& ours, const Picture& reference);

// 64-bit FNV-1a.
uint64_t fnv1a_64(const std::vector<uint8_t>& bytes);
